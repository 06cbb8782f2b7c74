/*
 * Tests the file-backed registry store. A hive is a directory, taken from SENVARA_REGISTRY_ROOT or
 * else from /etc or the user's config folder. Each component of a key path is a subdirectory, and
 * a key's values live in a values.json inside it. Helpers encode DWORDs little-endian and strings
 * as UTF-16LE. set writes raw bytes, and query reads them back through a 64-byte buffer. The tests
 * cover path validation, encoding and JSON layout, case-insensitive names, size queries, refused
 * writes, corrupt files, deletion, concurrent writers, file mode, closed keys and read-only
 * access.
 */
#include "support/platform/RegistryStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

#include "tests/common/FileContents.h"
#include "tests/common/RegistrySandbox.h"
#include "tests/common/ScopedEnvironment.h"
#include "tests/common/Unprivileged.h"

namespace Qelt::Utils::Platform {
namespace {

namespace Status = RegistryStatusCode;
using Qelt::Testing::readFile;
using Qelt::Testing::RegistrySandbox;
using Qelt::Testing::ScopedEnvironment;
using Qelt::Testing::writeFile;

// Ends in a backslash. Test 846 shows the key opens the same with or without it.
const std::string configKey = "SOFTWARE\\Qelt\\QeltSenvara\\Config\\";

// Low byte first: 14000 is 0x36B0, so it becomes {0xB0, 0x36, 0, 0}.
std::vector<std::uint8_t> dwordBytes(std::uint32_t number) {
    return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

// Low byte of each unit first. "abc" plus its terminator makes 4 units, or 8 bytes.
std::vector<std::uint8_t> utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

RegistryStatus set(RegistryKey& key, const std::string& name, std::uint32_t type,
                   const std::vector<std::uint8_t>& bytes) {
    return key.setValue(name, type, bytes.data(), bytes.size());
}

struct Queried {
    RegistryStatus status;
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
};

// The buffer is prefilled with 0xEE so stray bytes are visible, and 64 bytes fits every value
// queried here. size goes in as the capacity and comes back as the length. It is applied only on
// success; otherwise all 64 bytes stay.
Queried query(const RegistryKey& key, const std::string& name) {
    Queried result{Status::success, 0, std::vector<std::uint8_t>(64, 0xEE)};
    std::size_t size = result.bytes.size();
    result.status = key.queryValue(name, &result.type, result.bytes.data(), &size);
    if (result.status == Status::success) {
        result.bytes.resize(size);
    }
    return result;
}

// Sorted relative paths of everything below directory, so comparisons don't depend on traversal
// order.
std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        names.push_back(std::filesystem::relative(entry.path(), directory).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // In these tests the third argument of open asks for write access and the fourth for creation.
    // The read-only, writer and creating opens below all fit that reading. EXPECT rather than
    // ASSERT, because a helper that returns a value cannot use ASSERT. On failure it returns null.
    std::unique_ptr<RegistryKey> createKey(const std::string& path = configKey) {
        std::unique_ptr<RegistryKey> key;
        EXPECT_EQ(Status::success, RegistryKey::open(RegistryHive::localMachine, path, true, true, key));
        return key;
    }

    RegistrySandbox sandbox;
};

TEST(RegistryHiveDirectoryTest, RootVariableHoldsBothHives) {
    ScopedEnvironment root("SENVARA_REGISTRY_ROOT", std::string("/srv/reg"));
    EXPECT_EQ("/srv/reg/HKLM", registryHiveDirectory(RegistryHive::localMachine).string());
    EXPECT_EQ("/srv/reg/HKCU", registryHiveDirectory(RegistryHive::currentUser).string());
}

// With no root variable, the machine hive is fixed under /etc. The user hive uses XDG_CONFIG_HOME
// only when it is set and absolute. Unset and the relative "rel" both fall back to HOME/.config.
TEST(RegistryHiveDirectoryTest, WithoutRootVariableFollowsTheSystemAndConfigurationFolders) {
    ScopedEnvironment root("SENVARA_REGISTRY_ROOT", std::nullopt);
    ScopedEnvironment home("HOME", std::string("/home/someone"));
    EXPECT_EQ("/etc/qelt/registry/HKLM", registryHiveDirectory(RegistryHive::localMachine).string());
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", std::string("/cfg"));
        EXPECT_EQ("/cfg/qelt/registry/HKCU", registryHiveDirectory(RegistryHive::currentUser).string());
    }
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ("/home/someone/.config/qelt/registry/HKCU",
                  registryHiveDirectory(RegistryHive::currentUser).string());
    }
}

// A read-only open of a missing key returns fileNotFound, leaves key null and creates not even the
// hive directory.
TEST_F(RegistryStoreTest, ReadOnlyOpenOfAnAbsentKeyFailsAndCreatesNothing) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(Status::fileNotFound,
              RegistryKey::open(RegistryHive::localMachine, configKey, false, false, key));
    EXPECT_EQ(nullptr, key);
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
}

// Each backslash-separated component becomes one directory.
TEST_F(RegistryStoreTest, CreatedKeyIsADirectoryPerComponentAndOpensAgainReadOnly) {
    createKey();
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.localMachine() / "SOFTWARE/Qelt/QeltSenvara/Config"));
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(Status::success, RegistryKey::open(RegistryHive::localMachine, configKey, false, false, key));
    EXPECT_EQ(Status::success, RegistryKey::open(RegistryHive::localMachine,
                                                 "SOFTWARE\\Qelt\\QeltSenvara\\Config", false, false, key));
}

TEST_F(RegistryStoreTest, CurrentUserHiveIsSeparate) {
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(Status::success, RegistryKey::open(RegistryHive::currentUser, configKey, true, true, key));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.currentUser() / "SOFTWARE/Qelt/QeltSenvara/Config"));
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
}

class BadKeyPathTest : public RegistryStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadKeyPathTest, IsRefusedAndNothingIsCreated) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(Status::badPathname,
              RegistryKey::open(RegistryHive::localMachine, GetParam(), true, true, key));
    EXPECT_EQ(nullptr, key);
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
    // Nothing at all may appear under the root, not even a partly built path.
    EXPECT_THAT(entriesOf(sandbox.root()), ::testing::IsEmpty());
}

// Refused are ".." and "." components and a leading separator. So are empty components from
// doubled separators, a lone separator and a forward-slash path climbing out. A component named
// values.json, the name of a key's value file, is refused too, as is invalid UTF-8.
INSTANTIATE_TEST_SUITE_P(Components, BadKeyPathTest,
                         ::testing::Values("..", "SOFTWARE\\..\\..\\escape", "SOFTWARE\\.\\Qelt",
                                           "\\SOFTWARE", "SOFTWARE\\\\Qelt", "SOFTWARE\\Qelt\\\\", "\\",
                                           "SOFTWARE/../../escape", "SOFTWARE\\values.json", "bad\xff"));

// A DWORD is 4 bytes. A REG_SZ keeps its terminator, so "abc" is stored and returned as 8 bytes.
TEST_F(RegistryStoreTest, DwordAndStringValuesKeepTheRegistrySizes) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "sessionListenPort", REG_DWORD, dwordBytes(14000)));
    ASSERT_EQ(Status::success, set(*key, "text", REG_SZ, utf16Bytes(u"abc" + std::u16string(1, u'\0'))));

    const Queried port = query(*key, "sessionListenPort");
    EXPECT_EQ(Status::success, port.status);
    EXPECT_EQ(REG_DWORD, port.type);
    EXPECT_EQ(dwordBytes(14000), port.bytes);

    const Queried text = query(*key, "text");
    EXPECT_EQ(REG_SZ, text.type);
    EXPECT_EQ(8u, text.bytes.size());
    EXPECT_EQ(utf16Bytes(u"abc" + std::u16string(1, u'\0')), text.bytes);
}

// The value name is non-ASCII as well. The file holds the text as UTF-8, a four-byte character
// included, while a query returns UTF-16 with a surrogate pair.
TEST_F(RegistryStoreTest, NonAsciiTextIsUtf8InTheFileAndUtf16OutsideIt) {
    auto key = createKey();
    const std::u16string text = u"Gr\u00fc\u00dfe \U0001F600";
    ASSERT_EQ(Status::success, set(*key, "gr\xc3\xbc\xc3\x9f", REG_SZ, utf16Bytes(text + u'\0')));
    EXPECT_EQ(utf16Bytes(text + u'\0'), query(*key, "gr\xc3\xbc\xc3\x9f").bytes);
    EXPECT_THAT(readFile(key->directory() / "values.json"), ::testing::HasSubstr("Gr\xc3\xbc\xc3\x9f"
                                                                                 "e \xf0\x9f\x98\x80"));
}

// An exact match pins the layout: four-blank indent, " : " after names, data before type and a
// final newline. Any formatting change breaks this test.
TEST_F(RegistryStoreTest, FileIsReadableJsonWithFourBlankIndentation) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "sessionListenPort", REG_DWORD, dwordBytes(13352)));
    EXPECT_EQ(
        "{\n"
        "    \"sessionListenPort\" : \n"
        "    {\n"
        "        \"data\" : 13352,\n"
        "        \"type\" : \"REG_DWORD\"\n"
        "    }\n"
        "}\n",
        readFile(key->directory() / "values.json"));
}

// Compact JSON with fields in another order is read. A REG_SZ stored as plain text gains its
// terminator when queried.
TEST_F(RegistryStoreTest, HandWrittenFileIsRead) {
    auto key = createKey();
    writeFile(
        key->directory() / "values.json",
        R"({"sessionListenPort": {"type": "REG_DWORD", "data": 14000}, "eye": {"type": "REG_SZ", "data": "left"}})");
    EXPECT_EQ(dwordBytes(14000), query(*key, "sessionListenPort").bytes);
    EXPECT_EQ(utf16Bytes(u"left" + std::u16string(1, u'\0')), query(*key, "eye").bytes);
}

// Names match without regard to ASCII case. The second write replaces the first value but keeps
// the first spelling in the file, and a delete in yet another casing removes it.
TEST_F(RegistryStoreTest, ValueNamesCompareWithoutAsciiCase) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "SessionListenPort", REG_DWORD, dwordBytes(1)));
    ASSERT_EQ(Status::success, set(*key, "sessionlistenport", REG_DWORD, dwordBytes(2)));
    EXPECT_EQ(dwordBytes(2), query(*key, "SESSIONLISTENPORT").bytes);
    EXPECT_THAT(readFile(key->directory() / "values.json"), ::testing::HasSubstr("\"SessionListenPort\""));
    EXPECT_EQ(Status::success, key->deleteValue("sessionLISTENport"));
    EXPECT_EQ(Status::fileNotFound, query(*key, "SessionListenPort").status);
}

class PathLikeValueNameTest : public RegistryStoreTest, public ::testing::WithParamInterface<const char*> {};

// A name that looks like a path is only a JSON key; the empty name is accepted too. No file or
// directory appears beyond values.json.
TEST_P(PathLikeValueNameTest, StaysInsideTheKeysFile) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, GetParam(), REG_DWORD, dwordBytes(7)));
    EXPECT_EQ(dwordBytes(7), query(*key, GetParam()).bytes);
    EXPECT_THAT(
        entriesOf(sandbox.root()),
        ::testing::ElementsAre("HKLM", "HKLM/SOFTWARE", "HKLM/SOFTWARE/Qelt",
                               "HKLM/SOFTWARE/Qelt/QeltSenvara", "HKLM/SOFTWARE/Qelt/QeltSenvara/Config",
                               "HKLM/SOFTWARE/Qelt/QeltSenvara/Config/values.json"));
    EXPECT_EQ(Status::success, key->deleteValue(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Names, PathLikeValueNameTest,
                         ::testing::Values("..", "../../../escape", "/etc/passwd", "a/b", "values.json", ".",
                                           "", "a\\b"));

// A null buffer asks for the size only: "abcdef" plus its terminator is 7 units, or 14 bytes. A
// 4-byte buffer gets moreData and the needed 14 bytes, and its zeros stay untouched.
TEST_F(RegistryStoreTest, QueryReportsTheSizeAndLeavesASmallBufferUnwritten) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "text", REG_SZ, utf16Bytes(u"abcdef" + std::u16string(1, u'\0'))));
    std::size_t size = 0;
    std::uint32_t type = 0;
    EXPECT_EQ(Status::success, key->queryValue("text", &type, nullptr, &size));
    EXPECT_EQ(14u, size);
    EXPECT_EQ(REG_SZ, type);

    std::array<std::uint8_t, 4> buffer{};
    size = buffer.size();
    EXPECT_EQ(Status::moreData, key->queryValue("text", &type, buffer.data(), &size));
    EXPECT_EQ(14u, size);
    EXPECT_EQ((std::array<std::uint8_t, 4>{}), buffer);
}

// Refused with invalidParameter: DWORDs that are not 4 bytes, REG_SZ of odd length or with an
// unpaired high surrogate (bytes 00 D8), type 3, and names with truncated UTF-8 or an embedded
// NUL.
struct RefusedWrite {
    const char* name;
    std::string valueName;
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const RefusedWrite& c, std::ostream* os) {
    *os << c.name;
}

class RefusedWriteTest : public RegistryStoreTest, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWriteTest, StoresNothing) {
    auto key = createKey();
    EXPECT_EQ(Status::invalidParameter, set(*key, GetParam().valueName, GetParam().type, GetParam().bytes));
    // The value file must not even be created, so the refusal comes before any write.
    EXPECT_FALSE(std::filesystem::exists(key->directory() / "values.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWriteTest,
    ::testing::Values(RefusedWrite{"DwordOfTwoBytes", "v", REG_DWORD, {1, 2}},
                      RefusedWrite{"DwordOfEightBytes", "v", REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
                      RefusedWrite{"StringOfOddSize", "v", REG_SZ, {'a', 0, 'b'}},
                      RefusedWrite{"StringWithUnpairedSurrogate", "v", REG_SZ, {0x00, 0xD8, 0, 0}},
                      RefusedWrite{"BinaryType", "v", 3, {1, 2, 3, 4}},
                      RefusedWrite{"NameOfBadUtf8", "bad\xc3", REG_DWORD, {1, 2, 3, 4}},
                      RefusedWrite{"NameWithNull", std::string("a\0b", 3), REG_DWORD, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CorruptFile {
    const char* name;
    const char* content;
};

void PrintTo(const CorruptFile& c, std::ostream* os) {
    *os << c.name;
}

class CorruptFileTest : public RegistryStoreTest, public ::testing::WithParamInterface<CorruptFile> {};

// Every case fails the query. For file-level damage (names not starting "Entry"), writes and
// deletes fail as well, and the file stays byte-for-byte as written. The Entry cases parse as an
// object with one bad entry and are checked only on reading.
TEST_P(CorruptFileTest, IsReportedAndNeverOverwritten) {
    auto key = createKey();
    writeFile(key->directory() / "values.json", GetParam().content);
    EXPECT_EQ(Status::registryCorrupt, query(*key, "sessionListenPort").status);
    if (std::string(GetParam().name).rfind("Entry", 0) != 0) {
        EXPECT_EQ(Status::registryCorrupt, set(*key, "other", REG_DWORD, dwordBytes(1)));
        EXPECT_EQ(Status::registryCorrupt, key->deleteValue("sessionListenPort"));
        EXPECT_EQ(GetParam().content, readFile(key->directory() / "values.json"));
    }
}

// 4294967296 is 2^32, one past the largest DWORD. -1 is below the smallest.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptFileTest,
    ::testing::Values(
        CorruptFile{"NotJson", "{ sessionListenPort = 5"}, CorruptFile{"Empty", ""},
        CorruptFile{"ArrayRoot", "[1, 2]"},
        CorruptFile{"EntryDwordAsText", R"({"sessionListenPort": {"type": "REG_DWORD", "data": "hello"}})"},
        CorruptFile{"EntryNegativeDword", R"({"sessionListenPort": {"type": "REG_DWORD", "data": -1}})"},
        CorruptFile{"EntryDwordTooLarge",
                    R"({"sessionListenPort": {"type": "REG_DWORD", "data": 4294967296}})"},
        CorruptFile{"EntryUnknownType", R"({"sessionListenPort": {"type": "REG_QWORD", "data": 1}})"},
        CorruptFile{"EntryNotAnObject", R"({"sessionListenPort": 14000})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryStoreTest, DeleteRemovesOnlyThatValueAndReportsAnAbsentOne) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "a", REG_DWORD, dwordBytes(1)));
    ASSERT_EQ(Status::success, set(*key, "b", REG_DWORD, dwordBytes(2)));
    EXPECT_EQ(Status::success, key->deleteValue("a"));
    // Deleting an already deleted value reports fileNotFound rather than success.
    EXPECT_EQ(Status::fileNotFound, key->deleteValue("a"));
    EXPECT_EQ(Status::fileNotFound, query(*key, "a").status);
    EXPECT_EQ(dwordBytes(2), query(*key, "b").bytes);
}

// Each of four threads opens its own handle and writes 25 distinct values, and all 100 must be
// present afterwards. A write that rewrote the file from a stale read would drop another writer's
// values. Only values.json may remain, with no leftover files.
TEST_F(RegistryStoreTest, ConcurrentWritersThroughSeparateKeysLoseNothing) {
    constexpr int writers = 4;
    constexpr int valuesEach = 25;
    createKey();
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([writer] {
            std::unique_ptr<RegistryKey> key;
            // An ASSERT inside the lambda only returns from that thread's lambda, while still
            // failing the test.
            ASSERT_EQ(Status::success,
                      RegistryKey::open(RegistryHive::localMachine, configKey, true, false, key));
            for (int i = 0; i < valuesEach; ++i) {
                const auto bytes = dwordBytes(static_cast<std::uint32_t>(writer * 1000 + i));
                ASSERT_EQ(Status::success,
                          key->setValue("v" + std::to_string(writer) + "_" + std::to_string(i), REG_DWORD,
                                        bytes.data(), bytes.size()));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto key = createKey();
    for (int writer = 0; writer < writers; ++writer) {
        for (int i = 0; i < valuesEach; ++i) {
            EXPECT_EQ(dwordBytes(static_cast<std::uint32_t>(writer * 1000 + i)),
                      query(*key, "v" + std::to_string(writer) + "_" + std::to_string(i)).bytes);
        }
    }
    EXPECT_THAT(entriesOf(key->directory()), ::testing::ElementsAre("values.json"));
}

TEST_F(RegistryStoreTest, WriterInAnotherProcessIsSerialised) {
    createKey();
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    // The forked child reports through its exit status rather than gtest assertions, which the
    // parent would never see. _exit skips the copied test state's teardown.
    if (child == 0) {
        std::unique_ptr<RegistryKey> key;
        RegistryKey::open(RegistryHive::localMachine, configKey, true, false, key);
        bool ok = key != nullptr;
        for (int i = 0; ok && i < 50; ++i) {
            const auto bytes = dwordBytes(static_cast<std::uint32_t>(i));
            ok = key->setValue("child" + std::to_string(i), REG_DWORD, bytes.data(), bytes.size()) ==
                 Status::success;
        }
        _exit(ok ? 0 : 1);
    }
    // Writes while the child is writing to the same key. Afterwards all 50 values from each side
    // must be present.
    auto key = createKey();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Status::success, set(*key, "parent" + std::to_string(i), REG_DWORD, dwordBytes(1)));
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Status::success, query(*key, "child" + std::to_string(i)).status) << i;
        EXPECT_EQ(Status::success, query(*key, "parent" + std::to_string(i)).status) << i;
    }
}

TEST_F(RegistryStoreTest, ExistingFileModeIsKept) {
    auto key = createKey();
    ASSERT_EQ(Status::success, set(*key, "a", REG_DWORD, dwordBytes(1)));
    // After the mode is narrowed to 0600, the next write must leave the file at 0600.
    ASSERT_EQ(0, chmod((key->directory() / "values.json").c_str(), 0600));
    ASSERT_EQ(Status::success, set(*key, "b", REG_DWORD, dwordBytes(2)));
    struct stat info {};
    ASSERT_EQ(0, stat((key->directory() / "values.json").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

// A second close succeeds. After closing, set, query and delete all return invalidHandle.
TEST_F(RegistryStoreTest, ClosedKeyRefusesEveryOperation) {
    auto key = createKey();
    EXPECT_EQ(Status::success, key->close());
    EXPECT_TRUE(key->isClosed());
    EXPECT_EQ(Status::success, key->close());
    EXPECT_EQ(Status::invalidHandle, set(*key, "a", REG_DWORD, dwordBytes(1)));
    EXPECT_EQ(Status::invalidHandle, query(*key, "a").status);
    EXPECT_EQ(Status::invalidHandle, key->deleteValue("a"));
}

TEST_F(RegistryStoreTest, KeyWithoutWriteRightsOpensOnlyForReading) {
    // Runs unprivileged so that mode 0555 really denies writing. A write open and creating a child
    // key both get accessDenied, while a read-only open still succeeds.
    Qelt::Testing::runUnprivileged({sandbox.root()}, [this] {
        auto key = createKey();
        ASSERT_EQ(0, chmod(key->directory().c_str(), 0555));
        std::unique_ptr<RegistryKey> readOnly;
        EXPECT_EQ(Status::accessDenied,
                  RegistryKey::open(RegistryHive::localMachine, configKey, true, false, readOnly));
        EXPECT_EQ(Status::success,
                  RegistryKey::open(RegistryHive::localMachine, configKey, false, false, readOnly));
        std::unique_ptr<RegistryKey> child;
        EXPECT_EQ(Status::accessDenied,
                  RegistryKey::open(RegistryHive::localMachine, configKey + "Child", true, true, child));
    });
}

}  // namespace
}  // namespace Qelt::Utils::Platform
