/*
 * Tests SystemRegistryConfig inside a RegistrySandbox, where hives are directories and each key's
 * values live in its own values.json file. Tests can therefore set values up by writing that file
 * and check effects by inspecting the file system. The tests cover read-only and read-write opens,
 * limits on key path and value name length, typed reads and writes with their error codes and log
 * lines, and closing. They also cover change monitoring, whose handler runs on a watch thread and
 * is counted by ChangeCounter. One test finds the store's key descriptor through /proc/self/fd, so
 * that test depends on a Linux process file system.
 */
#include "support/config/SystemRegistryConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "support/platform/RegistryStore.h"
#include "tests/common/FileContents.h"
#include "tests/common/LogCapture.h"
#include "tests/common/RegistrySandbox.h"
#include "tests/support/config/ConfigTestSupport.h"

namespace Qelt::Senvara::Utils {
namespace {

namespace Platform = Qelt::Utils::Platform;
using Qelt::Testing::expectConfigurationError;
using Qelt::Testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// readOnly is 0, and readWrite takes the mode constant from BaseConfig.
constexpr std::uint8_t readOnly = 0;
constexpr std::uint8_t readWrite = BaseConfig::readWriteMode;
// Where configKeyPath ends up below a sandbox hive, written with forward slashes because it is
// used as a file system path.
const std::filesystem::path configDirectory = "SOFTWARE/Qelt/QeltSenvara/Config";

class SystemRegistryConfigTest : public ::testing::Test {
protected:
    // The file holding the config key's values in the local machine hive.
    std::filesystem::path valuesFile() const {
        return sandbox.localMachine() / configDirectory / "values.json";
    }

    // Puts values in place without going through the store, so reads can be tested against any
    // stored type and data.
    void writeValues(const std::string& json) const { Qelt::Testing::writeFile(valuesFile(), json); }

    Qelt::Testing::RegistrySandbox sandbox;
};

// A read-only open never creates anything. It fails with code 1, logs the same message, and not
// even the hive directory appears.
TEST_F(SystemRegistryConfigTest, ReadOnlyOpenOfAnAbsentKeyRaisesCode1AndCreatesNothing) {
    LogCapture log;
    expectConfigurationError([] { SystemRegistryConfig store(configKeyPath, readOnly); }, 1,
                             "Error opening registry: File Not Found.");
    EXPECT_THAT(log.errors(), ElementsAre("Error opening registry: File Not Found."));
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
}

// A read-write open creates the key's directory, and a later read-only open of the same path then
// succeeds.
TEST_F(SystemRegistryConfigTest, ReadWriteOpenCreatesTheKey) {
    const SystemRegistryConfig store(configKeyPath, readWrite);
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(std::wstring(configKeyPath), store.getSource());
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.localMachine() / configDirectory));
    const SystemRegistryConfig again(configKeyPath, readOnly);
    EXPECT_TRUE(again.isOpen());
}

// The lengths add up as 100 + 1 + 100 + 1 + 57 = 259, the longest path accepted. One more
// character raises code 2 before anything is created, which the final check shows because that
// directory does not exist.
TEST_F(SystemRegistryConfigTest, KeyPathOf259CharactersIsTriedAnd260IsRefused) {
    const std::wstring path259 =
        std::wstring(100, L'a') + L"\\" + std::wstring(100, L'b') + L"\\" + std::wstring(57, L'c');
    ASSERT_EQ(259u, path259.size());
    const SystemRegistryConfig store(path259, readWrite);
    EXPECT_TRUE(store.isOpen());

    LogCapture log;
    expectConfigurationError([&] { SystemRegistryConfig tooLong(path259 + L"d", readWrite); }, 2,
                             "Registry Primary key name is too long.");
    EXPECT_THAT(log.errors(), ElementsAre("Registry Primary key name is too long."));
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine() / std::string(100, 'a') /
                                         std::string(100, 'b') / (std::string(57, 'c') + "d")));
}

// Paths with ".." or an empty component are refused with code 0 and a status number in the
// message. The sandbox root stays empty, and nothing is created beside it either.
TEST_F(SystemRegistryConfigTest, KeyPathLeavingTheHiveIsRefusedWithItsStatus) {
    for (const wchar_t* path : {L"SOFTWARE\\..\\..\\escape", L"..", L"a\\\\b", L"a/../../b"}) {
        LogCapture log;
        expectConfigurationError([&] { SystemRegistryConfig store(path, readWrite); }, 0,
                                 "Error opening registry: 161");
    }
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.root()));
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
    EXPECT_FALSE(std::filesystem::exists(sandbox.root().parent_path() / "escape"));
}

// The setting is static, so the test sets it back to false at the end. The inner scope destroys
// the store before that reset.
TEST_F(SystemRegistryConfigTest, CurrentUserSettingSelectsTheUsersHive) {
    SystemRegistryConfig::setUseCurrentUser(true);
    {
        const SystemRegistryConfig store(configKeyPath, readWrite);
        EXPECT_TRUE(std::filesystem::is_directory(sandbox.currentUser() / configDirectory));
        EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
    }
    SystemRegistryConfig::setUseCurrentUser(false);
}

struct NumberCase {
    const char* name;
    const char* storedJson;  // the value's entry in the key's file; null: absent
    int code;                // 0: read as expected
    std::uint16_t expected;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryPortReadTest : public SystemRegistryConfigTest,
                             public ::testing::WithParamInterface<NumberCase> {};

// The Absent case writes an empty object, so the key exists but the value does not. Every case
// opens read-only and reads a uint16_t.
TEST_P(RegistryPortReadTest, GivesTheNumberOrTheError) {
    writeValues(GetParam().storedJson == nullptr
                    ? "{}"
                    : std::string(R"({"sessionListenPort": )") + GetParam().storedJson + "}");
    const SystemRegistryConfig store(configKeyPath, readOnly);
    if (GetParam().code == 0) {
        EXPECT_EQ(GetParam().expected, store.readValue<std::uint16_t>("sessionListenPort"));
    } else {
        expectConfigurationError([&] { store.readValue<std::uint16_t>("sessionListenPort"); },
                                 static_cast<std::uint8_t>(GetParam().code), GetParam().text);
    }
}

const char* const absentText = "Requested subkey, sessionListenPort is not present in configuration.";

// Only REG_DWORD entries with numeric, non-negative data are read, and 65536 raises code 10.
// Strings, text inside a DWORD, negative numbers and unknown types are all reported as absent with
// code 6 rather than as a format error.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryPortReadTest,
    ::testing::Values(NumberCase{"Dword14000", R"({"type": "REG_DWORD", "data": 14000})", 0, 14000, ""},
                      NumberCase{"DwordZero", R"({"type": "REG_DWORD", "data": 0})", 0, 0, ""},
                      NumberCase{"Dword65535", R"({"type": "REG_DWORD", "data": 65535})", 0, 65535, ""},
                      NumberCase{"Dword65536", R"({"type": "REG_DWORD", "data": 65536})", 10, 0,
                                 "Value too large (expected uint16_t)."},
                      NumberCase{"Absent", nullptr, 6, 0, absentText},
                      // A text whose bytes would fit four bytes ("5" and its null) is no number.
                      NumberCase{"ShortString", R"({"type": "REG_SZ", "data": "5"})", 6, 0, absentText},
                      NumberCase{"LongString", R"({"type": "REG_SZ", "data": "14000"})", 6, 0, absentText},
                      NumberCase{"DwordHoldingText", R"({"type": "REG_DWORD", "data": "14000"})", 6, 0,
                                 absentText},
                      NumberCase{"DwordNegative", R"({"type": "REG_DWORD", "data": -1})", 6, 0, absentText},
                      NumberCase{"UnknownType", R"({"type": "REG_QWORD", "data": 14000})", 6, 0, absentText}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike JsonConfig::getValue, a missing registry value is logged at error level.
TEST_F(SystemRegistryConfigTest, AbsentValueIsLoggedAtError) {
    writeValues("{}");
    const SystemRegistryConfig store(configKeyPath, readOnly);
    LogCapture log;
    EXPECT_THROW(store.readValue<std::uint32_t>("sessionListenPort"), Abi::ConfigurationError);
    EXPECT_THAT(log.errors(), ElementsAre(absentText));
}

// getValue zeroes the whole buffer before reading, so no 0xEE byte survives a failed read. The
// text read fails because "abcdef" needs (6 + 1) * 2 = 14 bytes under the two-bytes-per-character
// sizing seen in the string test, and the buffer has 8. Reading "n" as REG_SZ fails because the
// stored type differs. The matching DWORD read sets size to 4 and writes 7 low byte first, leaving
// the tail zero.
TEST_F(SystemRegistryConfigTest, GetValueZeroesTheBufferAndKeepsItZeroOnAMismatch) {
    writeValues(R"({"text": {"type": "REG_SZ", "data": "abcdef"}, "n": {"type": "REG_DWORD", "data": 7}})");
    const SystemRegistryConfig store(configKeyPath, readOnly);
    std::uint8_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    std::uint64_t size = sizeof buffer;
    EXPECT_THROW(store.getValue("text", Platform::REG_SZ, buffer, size), Abi::ConfigurationError);
    EXPECT_THAT(buffer, ::testing::Each(0));
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_THROW(store.getValue("n", Platform::REG_SZ, buffer, size), Abi::ConfigurationError);
    EXPECT_THAT(buffer, ::testing::Each(0));
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    store.getValue("n", Platform::REG_DWORD, buffer, size);
    EXPECT_EQ(4u, size);
    EXPECT_THAT(buffer, ElementsAre(7, 0, 0, 0, 0, 0, 0, 0));
}

// A 255-character name round-trips through write, read and delete. With 256 characters, setValue
// returns status 160 instead of throwing, a read raises code 8 logged only at info, and a delete
// raises the same code logged at error.
TEST_F(SystemRegistryConfigTest, ValueNameOf255IsAcceptedAnd256IsRefused) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    const std::string name255(255, 'n');
    store.writeValue(name255, std::uint32_t{5});
    EXPECT_EQ(5u, store.readValue<std::uint32_t>(name255));
    store.deleteValue(name255);

    const std::string name256(256, 'n');
    const std::uint8_t bytes[4] = {1, 0, 0, 0};
    EXPECT_EQ(160, store.setValue(name256, Platform::REG_DWORD, bytes, 4));
    {
        LogCapture log;
        expectConfigurationError([&] { store.readValue<std::uint32_t>(name256); }, 8,
                                 "Requested subkey is too long.");
        EXPECT_THAT(log.infos(), ElementsAre("Requested subkey is too long."));
        EXPECT_THAT(log.errors(), IsEmpty());
    }
    {
        LogCapture log;
        expectConfigurationError([&] { store.deleteValue(name256); }, 8, "Requested subkey is too long.");
        EXPECT_THAT(log.errors(), ElementsAre("Requested subkey is too long."));
    }
}

// Narrow and wide strings are stored alike as REG_SZ: three characters plus a terminator at two
// bytes each gives 8 bytes, low byte first. Wide text beyond ASCII reaches the key's file as UTF-8
// bytes.
TEST_F(SystemRegistryConfigTest, StringsAreStoredAsRegSzWithTheRegistrySizes) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    store.writeValue("narrow", std::string("abc"));
    store.writeValue("wide", std::wstring(L"abc"));
    store.writeValue("accented", std::wstring(L"Gr\u00fc\u00dfe"));
    for (const char* name : {"narrow", "wide"}) {
        std::uint8_t buffer[16];
        std::uint64_t size = sizeof buffer;
        store.getValue(name, Platform::REG_SZ, buffer, size);
        EXPECT_EQ(8u, size) << name;
        EXPECT_THAT(std::vector<std::uint8_t>(buffer, buffer + 8), ElementsAre('a', 0, 'b', 0, 'c', 0, 0, 0));
    }
    EXPECT_THAT(Qelt::Testing::readFile(valuesFile()), ::testing::HasSubstr("\"Gr\xc3\xbc\xc3\x9f"
                                                                            "e\""));
}

// A narrow string that cannot be converted and a wide string that cannot be converted each raise
// 7. The message names the string or wstring overload that failed.
TEST_F(SystemRegistryConfigTest, TextThatCannotBeStoredRaisesCode7) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    LogCapture log;
    expectConfigurationError([&] { store.writeValue("v", std::string("bad\xff")); }, 7,
                             "Failed to set string vairable to registry");
    expectConfigurationError([&] { store.writeValue("v", std::wstring(1, static_cast<wchar_t>(0xD800))); }, 7,
                             "Failed to set wstring vairable to registry");
    EXPECT_THAT(log.errors(), ElementsAre("Failed to set string vairable to registry",
                                          "Failed to set wstring vairable to registry"));
}

// Removing the key's directory under an open store makes the next write fail with code 7 and log
// the same text.
TEST_F(SystemRegistryConfigTest, WriteIntoARemovedKeyRaisesCode7) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    std::filesystem::remove_all(sandbox.localMachine() / configDirectory);
    LogCapture log;
    expectConfigurationError([&] { store.writeValue("sessionListenPort", std::uint32_t{13352}); }, 7,
                             "Failed to set uint32_t vairable to registry");
    EXPECT_THAT(log.errors(), ElementsAre("Failed to set uint32_t vairable to registry"));
}

// The first delete of an existing value succeeds. A second delete raises 9, with a status number
// appended to the message.
TEST_F(SystemRegistryConfigTest, DeletingRemovesTheValueAndAnAbsentOneRaisesCode9) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    store.writeValue("gone", std::uint32_t{1});
    store.deleteValue("gone");
    LogCapture log;
    expectConfigurationError([&] { store.deleteValue("gone"); }, 9, "Delete subkey gone failed.2");
    EXPECT_THAT(log.errors(), ElementsAre("Delete subkey gone failed.2"));
}

// A second close is a no-op that does not throw. Reads on a closed store report the value as
// absent with code 6 rather than with a separate closed error.
TEST_F(SystemRegistryConfigTest, ClosedStoreReadsNothing) {
    writeValues(R"({"n": {"type": "REG_DWORD", "data": 7}})");
    SystemRegistryConfig store(configKeyPath, readOnly);
    store.close();
    EXPECT_FALSE(store.isOpen());
    store.close();
    expectConfigurationError([&] { store.readValue<std::uint32_t>("n"); }, 6,
                             "Requested subkey, n is not present in configuration.");
}

// Closes the store's descriptor of the key behind its back, so that its own close fails.
void closeKeyDescriptorOf(const std::filesystem::path& directory) {
    // Each entry in /proc/self/fd is a symlink to what the descriptor refers to. The one pointing
    // at the key directory is the store's handle.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == directory) {
            // ASSERT inside this void helper only returns from the helper, so the calling test
            // goes on and reports failures afterwards.
            ASSERT_EQ(0, ::close(std::stoi(entry.path().filename().string())));
            return;
        }
    }
    // Reached when no descriptor of the process refers to the key directory.
    FAIL() << "no descriptor of " << directory;
}

// A failed close raises 4, logs the message and leaves the store open. A store whose close fails
// in its destructor logs the same line without throwing out of the scope.
TEST_F(SystemRegistryConfigTest, FailingCloseRaisesCode4AndTheDestructorSurvivesIt) {
    const std::filesystem::path directory = sandbox.localMachine() / configDirectory;
    {
        // Logging opens its file on first use: done first, so that it cannot take the closed number.
        LogCapture log;
        SystemRegistryConfig store(configKeyPath, readWrite);
        closeKeyDescriptorOf(directory);
        expectConfigurationError([&] { store.close(); }, 4, "Close subkey failed.");
        EXPECT_THAT(log.errors(), ElementsAre("Close subkey failed."));
        EXPECT_TRUE(store.isOpen());
    }
    // Created before the second store so that the line logged by that store's destructor is
    // captured.
    LogCapture log;
    {
        SystemRegistryConfig store(configKeyPath, readWrite);
        closeKeyDescriptorOf(directory);
    }
    EXPECT_THAT(log.errors(), ElementsAre("Close subkey failed."));
}

// Counts the calls of onChange and lets the test wait for them.
class ChangeCounter {
public:
    // The returned handler captures this, so the counter must outlive any watch that calls it.
    // Each call counts under the lock and wakes every waiter.
    std::function<void()> handler() {
        return [this] {
            std::lock_guard<std::mutex> guard(lock_);
            ++count_;
            changed_.notify_all();
        };
    }
    // Waits at most 5 seconds for the count to reach count and returns false on timeout, so tests
    // ASSERT on it instead of hanging.
    bool waitFor(int count) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(5), [&] { return count_ >= count; });
    }
    int count() {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    std::mutex lock_;  // guards count_
    std::condition_variable changed_;
    int count_ = 0;
};

class RegistryWatchTest : public SystemRegistryConfigTest {
protected:
    // Writes through a second store on the same key, so the change comes from outside the watching
    // store. The writer closes its key when it leaves scope.
    void writeFromElsewhere(const std::wstring& keyPath, const std::string& name, std::uint32_t value) {
        SystemRegistryConfig writer(keyPath, readWrite);
        writer.writeValue(name, value);
    }

    ChangeCounter changes;
};

// One write gives exactly one call, checked again after a 100 ms pause. Stopping twice is
// harmless, and writes after the stop are not reported.
TEST_F(RegistryWatchTest, NoticesEachChangeOnceAndStopsCleanly) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    ASSERT_TRUE(store.startMonitoring(changes.handler()));
    writeFromElsewhere(configKeyPath, "sessionListenPort", 14000);
    ASSERT_TRUE(changes.waitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, changes.count());
    writeFromElsewhere(configKeyPath, "other", 1);
    ASSERT_TRUE(changes.waitFor(2));
    store.stopMonitoring();
    store.stopMonitoring();
    writeFromElsewhere(configKeyPath, "afterStop", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(2, changes.count());
}

// The handler may read the same store that is watching. seen is atomic because the handler runs on
// the watch thread, not on the test thread.
TEST_F(RegistryWatchTest, HandlerMayReadTheStore) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    std::atomic<std::uint32_t> seen{0};
    ASSERT_TRUE(store.startMonitoring([&] {
        seen = store.readValue<std::uint32_t>("sessionListenPort");
        changes.handler()();
    }));
    writeFromElsewhere(configKeyPath, "sessionListenPort", 14000);
    ASSERT_TRUE(changes.waitFor(1));
    EXPECT_EQ(14000u, seen.load());
}

// Creating a subkey counts as one change, and a value then written into that subkey gives a second
// one.
TEST_F(RegistryWatchTest, NoticesKeysAddedBelowAndTheirValues) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    ASSERT_TRUE(store.startMonitoring(changes.handler()));
    SystemRegistryConfig subkey(eyeTrackingConfigKeyPath, readWrite);
    ASSERT_TRUE(changes.waitFor(1));
    // The new key is watched from the next notification on; give the watch thread a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    subkey.writeValue("rate", std::uint32_t{120});
    EXPECT_TRUE(changes.waitFor(2));
}

// A second start replaces the first watch, so the first handler is never called.
TEST_F(RegistryWatchTest, StartingAgainReplacesTheRunningWatch) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    ChangeCounter first;
    ASSERT_TRUE(store.startMonitoring(first.handler()));
    ASSERT_TRUE(store.startMonitoring(changes.handler()));
    writeFromElsewhere(configKeyPath, "v", 1);
    ASSERT_TRUE(changes.waitFor(1));
    EXPECT_EQ(0, first.count());
}

// The destructor ends the watch, so a later write produces no call.
TEST_F(RegistryWatchTest, DestroyingTheStoreEndsTheWatch) {
    {
        SystemRegistryConfig store(configKeyPath, readWrite);
        ASSERT_TRUE(store.startMonitoring(changes.handler()));
    }
    writeFromElsewhere(configKeyPath, "v", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, changes.count());
}

// Exceptions from the handler are caught and logged with their message, and the watch keeps going.
// Two writes therefore give two calls and two identical error lines.
TEST_F(RegistryWatchTest, HandlerThatThrowsIsLoggedAndTheWatchGoesOn) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    LogCapture log;
    ASSERT_TRUE(store.startMonitoring([this] {
        changes.handler()();
        throw std::runtime_error("handler failed");
    }));
    writeFromElsewhere(configKeyPath, "v", 1);
    ASSERT_TRUE(changes.waitFor(1));
    writeFromElsewhere(configKeyPath, "v", 2);
    ASSERT_TRUE(changes.waitFor(2));
    store.stopMonitoring();
    EXPECT_THAT(log.errors(), ElementsAre("Exception thrown by the change handler: handler failed",
                                          "Exception thrown by the change handler: handler failed"));
}

// Moving the watched key away ends the watch by itself (it cannot watch the key again) and closes its
// events; stopping it afterwards must not signal the closed terminate event.
TEST_F(RegistryWatchTest, WatchThatEndedByItselfStopsWithoutSignallingItsClosedEvent) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    LogCapture log;
    ASSERT_TRUE(store.startMonitoring(changes.handler()));
    std::filesystem::rename(sandbox.localMachine() / configDirectory, sandbox.localMachine() / "moved");
    ASSERT_TRUE(changes.waitFor(1));
    // Polls for up to 5 seconds, in 10 ms steps, for the watch thread's own error line.
    for (int attempt = 0; attempt < 500 && log.errors().empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(1u, log.errors().size());
    EXPECT_THAT(log.errors()[0], ::testing::StartsWith("Error in RegNotifyChangeKeyValue "));
    store.stopMonitoring();
    store.stopMonitoring();
    // Neither stop call may add an error beyond the one from the watch that ended by itself.
    EXPECT_EQ(1u, log.errors().size());
}

// Starting a watch on a closed store returns false and logs one error. Stopping it afterwards must
// still be harmless.
TEST_F(RegistryWatchTest, WatchOfAClosedStoreDoesNotStart) {
    SystemRegistryConfig store(configKeyPath, readWrite);
    store.close();
    LogCapture log;
    EXPECT_FALSE(store.startMonitoring(changes.handler()));
    EXPECT_EQ(1u, log.errors().size());
    store.stopMonitoring();
}

}  // namespace
}  // namespace Qelt::Senvara::Utils
