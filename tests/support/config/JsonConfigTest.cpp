/*
 * Tests JsonConfig, which reads a JSON file once when it is built and then answers member look-ups
 * and typed reads, reporting failures as ConfigurationError codes and log lines. A fixture writes
 * each document into its own temporary directory and hands the constructor the file's wide path.
 * Parameterized suites run many member and typed-read cases through a single test body each.
 * Further tests cover files that are missing, that are directories, that are not JSON or whose top
 * level is not an object, and show how a set of defaults fills in or replaces the file's members.
 */
#include "support/config/JsonConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/utils/TextHelpers.h"
#include "tests/common/FileContents.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TemporaryDirectory.h"
#include "tests/support/config/ConfigTestSupport.h"

namespace Qelt::Senvara::Utils {
namespace {

using Qelt::Testing::expectConfigurationError;
using Qelt::Testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Supplies three fixed defaults. The key "a" also appears in test documents, so the tests can see
// whether the file's value wins over the default.
class FixedDefaults : public IDefaultConfigValues {
public:
    const std::unordered_map<std::string, Json::Value>& getDefaults() const override { return defaults; }
    // Public so that tests can walk the expected defaults directly and compare each one with what
    // the config returns.
    std::unordered_map<std::string, Json::Value> defaults{{"port", 13352}, {"eye", "left"}, {"a", 99}};
};

class JsonConfigTest : public ::testing::Test {
protected:
    // Writes content into the temporary directory under name, replacing any earlier file of that
    // name. It returns the path in the wide form the constructor takes.
    std::wstring file(const std::string& content, const std::string& name = "runtimeConfig.json") {
        Qelt::Testing::writeFile(directory.path() / name, content);
        return path(name);
    }
    // Builds the wide path without creating anything, so it also serves for files that must not
    // exist.
    std::wstring path(const std::string& name) const {
        return toWideString((directory.path() / name).string());
    }

    // Each test gets its own directory, so files written by one test never reach another.
    Qelt::Testing::TemporaryDirectory directory;
};

// A present member comes back as its Json::Value. An absent one raises code 6 with the key
// appended to the message, and that look-up writes no log line at all.
TEST_F(JsonConfigTest, MemberLookUpGivesTheValueOrCode6) {
    const JsonConfig config(file(R"({"a": 1})"));
    EXPECT_TRUE(config.isOpen());
    EXPECT_EQ(Json::Value(1), config.getValue("a"));
    LogCapture log;
    expectConfigurationError([&] { config.getValue("b"); }, 6,
                             "Requested value that was not present in configuration:b");
    EXPECT_TRUE(log.lines().empty());
}

// One row of the presence table: present says whether getValue should return the parsed fragment
// or raise code 6.
struct MemberCase {
    const char* name;
    const char* json;
    bool present;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const MemberCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonMemberTest : public JsonConfigTest, public ::testing::WithParamInterface<MemberCase> {};

// Each fragment becomes the value of "m". Only null and empty containers count as absent, while
// falsy scalars such as 0, false and "" are returned. The expected value is parsed separately with
// parseJson.
TEST_P(JsonMemberTest, EmptyOnlyWhenNullOrEmptyContainer) {
    const JsonConfig config(file(std::string(R"({"m": )") + GetParam().json + "}"));
    if (GetParam().present) {
        EXPECT_EQ(Qelt::Testing::parseJson(GetParam().json), config.getValue("m"));
    } else {
        expectConfigurationError([&] { config.getValue("m"); }, 6,
                                 "Requested value that was not present in configuration:m");
    }
}

INSTANTIATE_TEST_SUITE_P(Members, JsonMemberTest,
                         ::testing::Values(MemberCase{"EmptyString", R"("")", true},
                                           MemberCase{"Zero", "0", true}, MemberCase{"False", "false", true},
                                           MemberCase{"Null", "null", false},
                                           MemberCase{"EmptyArray", "[]", false},
                                           MemberCase{"EmptyObject", "{}", false},
                                           MemberCase{"FilledArray", "[1]", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// code 0 means the read succeeds. Otherwise code and text are the expected error's code and
// message, and text is also the only error line that should be logged.
struct TypedCase {
    const char* name;
    const char* json;
    // Performs the typed read and holds its own expectation of the value, so in failing cases the
    // expected value passed to it is never checked.
    std::function<void(const JsonConfig&)> read;
    int code;  // 0: read without an error
    const char* text;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonTypedReadTest : public JsonConfigTest, public ::testing::WithParamInterface<TypedCase> {};

// On success no error line may appear. On failure the same text must be both the exception message
// and the single logged error.
TEST_P(JsonTypedReadTest, GivesTheValueOrTheLoggedError) {
    const JsonConfig config(file(std::string(R"({"k": )") + GetParam().json + "}"));
    LogCapture log;
    if (GetParam().code == 0) {
        GetParam().read(config);
        EXPECT_TRUE(log.errors().empty());
    } else {
        expectConfigurationError([&] { GetParam().read(config); }, static_cast<std::uint8_t>(GetParam().code),
                                 GetParam().text);
        EXPECT_THAT(log.errors(), ElementsAre(GetParam().text));
    }
}

// The lambda copies expected, so it stays valid after the case table is built.
auto readPort(std::uint16_t expected) {
    return
        [expected](const JsonConfig& config) { EXPECT_EQ(expected, config.readValue<std::uint16_t>("k")); };
}
auto readText(const std::string& expected) {
    return [expected](const JsonConfig& config) { EXPECT_EQ(expected, config.readValue<std::string>("k")); };
}

// A value that is not a non-negative whole number is reported against uint64_t with code 11. A
// whole number above 65535 is reported against uint16_t with code 10.
const char* const notUnsigned = "Invalid format (expected uint64_t) for key=k";
const char* const tooLarge = "Value too large (expected uint16_t) for key=k";
const char* const notText = "Invalid format (expected string) for key=k";

// Boundaries: 65535 and 0 read, and 65536 raises 10. The values -1, "12", true and 1.5 each raise
// 11. 14000.0 reads as 14000 because it is whole. A string with bytes outside ASCII comes back
// byte for byte.
INSTANTIATE_TEST_SUITE_P(Reads, JsonTypedReadTest,
                         ::testing::Values(TypedCase{"PortLargest", "65535", readPort(65535), 0, ""},
                                           TypedCase{"PortZero", "0", readPort(0), 0, ""},
                                           TypedCase{"PortWrittenAsWholeReal", "14000.0", readPort(14000), 0,
                                                     ""},
                                           TypedCase{"PortTooLarge", "65536", readPort(0), 10, tooLarge},
                                           TypedCase{"PortNegative", "-1", readPort(0), 11, notUnsigned},
                                           TypedCase{"PortAsText", R"("12")", readPort(0), 11, notUnsigned},
                                           TypedCase{"PortAsBoolean", "true", readPort(0), 11, notUnsigned},
                                           TypedCase{"PortFraction", "1.5", readPort(0), 11, notUnsigned},
                                           TypedCase{"Text", R"("left")", readText("left"), 0, ""},
                                           TypedCase{"TextNonAscii", "\"gr\xc3\xbc\xc3\x9f\"",
                                                     readText("gr\xc3\xbc\xc3\x9f"), 0, ""},
                                           TypedCase{"TextAsNumber", "5", readText(""), 11, notText}),
                         [](const auto& info) { return std::string(info.param.name); });

// The exception message leaves out the path, but the logged line carries the narrowed path in
// brackets.
TEST_F(JsonConfigTest, MissingFileRaisesCode1AndLogsThePath) {
    LogCapture log;
    const std::wstring missing = path("missing.json");
    expectConfigurationError([&] { JsonConfig config(missing); }, 1, "Config file could not be loaded");
    EXPECT_THAT(log.errors(),
                ElementsAre("Config file [ " + toNarrowString(missing) + " ] could not be loaded"));
}

// A path that names a directory fails in the same way as a missing file.
TEST_F(JsonConfigTest, DirectoryRaisesCode1) {
    expectConfigurationError([&] { JsonConfig config(toWideString(directory.string())); }, 1,
                             "Config file could not be loaded");
}

// Every content, the empty file included, must fail with code 5. The message begins with the fixed
// prefix, and exactly that message is logged. A fresh LogCapture for each content keeps the lines
// of each iteration apart.
TEST_F(JsonConfigTest, DocumentThatIsNotJsonRaisesCode5) {
    for (const char* content : {"", "{", "{\"a\": }", "not json"}) {
        const std::wstring path = file(content);
        LogCapture log;
        try {
            JsonConfig config(path);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "parsed: " << content;
        } catch (const Abi::ConfigurationError& error) {
            EXPECT_EQ(5, error.code());
            EXPECT_THAT(error.what(), StartsWith("Failed to parse configuration "));
            EXPECT_THAT(log.errors(), ElementsAre(error.what()));
        }
    }
}

// A top level that is not an object: look-ups report absent values rather than the JSON library's own error.
TEST_F(JsonConfigTest, TopLevelThatIsNotAnObjectHasNoMembers) {
    // getValue and both typed reads report code 6 for arrays, scalars and null alike.
    for (const char* content : {"[1, 2]", "5", "\"text\"", "true", "null"}) {
        const JsonConfig config(file(content));
        expectConfigurationError([&] { config.getValue("a"); }, 6,
                                 "Requested value that was not present in configuration:a");
        expectConfigurationError([&] { config.readValue<std::uint16_t>("a"); }, 6,
                                 "Requested value that was not present in configuration:a");
        expectConfigurationError([&] { config.readValue<std::string>("a"); }, 6,
                                 "Requested value that was not present in configuration:a");
    }
}

// Deleting the file after construction leaves the config open and readable, which shows the
// constructor keeps the whole document in memory.
TEST_F(JsonConfigTest, FileIsNotHeldOpenAfterConstruction) {
    const std::wstring path = file(R"({"a": 1})");
    const JsonConfig config(path);
    std::filesystem::remove(directory.path() / "runtimeConfig.json");
    EXPECT_TRUE(config.isOpen());
    EXPECT_EQ(Json::Value(1), config.getValue("a"));
}

// File values win: "a" stays 1 instead of the default 99. A null in the file gives way to the
// default ("eye"). Defaults missing from the file are added ("port"), and file members without a
// default are kept ("extra").
TEST_F(JsonConfigTest, WithDefaultsTheFileIsCompletedByThem) {
    const FixedDefaults defaults;
    const JsonConfig config(file(R"({"a": 1, "eye": null, "extra": "x"})"), defaults);
    EXPECT_TRUE(config.isOpen());
    EXPECT_EQ(Json::Value(1), config.getValue("a"));
    EXPECT_EQ(Json::Value("left"), config.getValue("eye"));
    EXPECT_EQ(Json::Value(13352), config.getValue("port"));
    EXPECT_EQ(Json::Value("x"), config.getValue("extra"));
}

TEST_F(JsonConfigTest, WithDefaultsAnUnusableFileGivesExactlyTheDefaults) {
    const FixedDefaults defaults;
    for (const std::wstring& path :
         {this->path("missing.json"), file("{ broken"), file("[1, 2]"), file("7")}) {
        LogCapture log;
        const JsonConfig config(path, defaults);
        // Every default must come back unchanged, and a key outside the defaults is still absent,
        // so nothing from an unusable file leaks in.
        for (const auto& [key, value] : defaults.defaults) {
            EXPECT_EQ(value, config.getValue(key)) << key;
        }
        expectConfigurationError([&] { config.getValue("extra"); }, 6,
                                 "Requested value that was not present in configuration:extra");
    }
    // With a missing file and defaults, the config reports itself closed and logs a single info
    // line saying only defaults are used.
    LogCapture log;
    const JsonConfig config(path("missing.json"), defaults);
    EXPECT_FALSE(config.isOpen());
    EXPECT_THAT(log.infos(), ElementsAre("Using only default values."));
}

// A file name with bytes outside ASCII is opened, and getSource returns exactly the wide path
// given to the constructor.
TEST_F(JsonConfigTest, NonAsciiPathIsRead) {
    const JsonConfig config(file(R"({"a": 2})", "k\xc3\xb6nfig.json"));
    EXPECT_EQ(Json::Value(2), config.getValue("a"));
    EXPECT_EQ(path("k\xc3\xb6nfig.json"), config.getSource());
}

}  // namespace
}  // namespace Qelt::Senvara::Utils
