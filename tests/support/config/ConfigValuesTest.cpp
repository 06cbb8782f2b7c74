/*
 * Tests how ConfigValues loads its settings, driven by the flags that its tests name read-only and
 * with-registry, plus an optional path to runtimeConfig.json. Each test gets a fresh registry
 * sandbox, whose key is a values.json file, and a temporary directory for the configuration file.
 * The fixture's helpers write those files, and tests read the results back through the same
 * registry store the client uses. Parameterised cases cover malformed registry entries and file
 * values, with their exact log lines. Other tests cover file creation, what it writes, failures
 * that must leave no file behind, and setters that stay in memory.
 */
#include "support/config/ConfigValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "support/config/SystemRegistryConfig.h"
#include "support/platform/KnownFolders.h"
#include "support/utils/TextHelpers.h"
#include "tests/common/FileContents.h"
#include "tests/common/LogCapture.h"
#include "tests/common/RegistrySandbox.h"
#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TemporaryDirectory.h"
#include "tests/common/TestFolders.h"
#include "tests/support/config/ConfigTestSupport.h"

namespace Qelt::Senvara::Core {
namespace {

using Qelt::Senvara::Utils::toNarrowString;
using Qelt::Senvara::Utils::toWideString;
using Qelt::Testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The configuration key below the sandbox's local-machine folder. The values.json inside it holds
// the key's values as JSON entries with a type and data.
const std::filesystem::path configDirectory = "SOFTWARE/Qelt/QeltSenvara/Config";
// Every registry case that ends on the default expects this error twice, followed by one
// usingDefault info line. The exception is a port that is too large, which logs its own error
// instead.
const char* const absentText = "Requested subkey, sessionListenPort is not present in configuration.";
const char* const usingDefault = "Using default value for sessionListenPort";

// The data directory below the test program's data folder, as the configuration writes it.
std::string dataDirectory() {
    // Built with a forward slash and a trailing slash, because the written file and getDefaults
    // are compared with this text byte for byte.
    return Qelt::Testing::dataFolder().string() + "/Qelt/Qelt Senvara/";
}

// Each test gets its own sandbox and its own files directory, so no test sees another test's
// registry values or configuration file.
class ConfigValuesTest : public ::testing::Test {
protected:
    std::filesystem::path registryValues() const {
        return sandbox.localMachine() / configDirectory / "values.json";
    }
    void writeRegistryValues(const std::string& json) const {
        Qelt::Testing::writeFile(registryValues(), json);
    }

    // The sessionListenPort stored in the registry, read as the client reads it.
    std::uint32_t registryPort() const {
        // Reads through SystemRegistryConfig rather than parsing values.json here. This checks
        // that what ConfigValues wrote is readable the way the client reads it.
        const Utils::SystemRegistryConfig store(Utils::configKeyPath, 0);
        return store.readValue<std::uint32_t>("sessionListenPort");
    }

    std::filesystem::path configFile() const { return files.path() / "runtimeConfig.json"; }
    // ConfigValues takes a wide path, so the narrow temporary path is widened here.
    // getConfigFilePath is compared against this same conversion.
    std::wstring configPath() const { return toWideString(configFile().string()); }
    void writeConfigFile(const std::string& json) const { Qelt::Testing::writeFile(configFile(), json); }

    // The values ConfigValues falls back to when neither the file nor the registry supplies one.
    static void expectDefaults(const ConfigValues& config) {
        EXPECT_EQ(13352, config.getSessionListenPort());
        EXPECT_EQ(13601, config.getMinDataListenPort());
        EXPECT_EQ(13800, config.getMaxDataListenPort());
        EXPECT_EQ("", config.getLogDirectory());
        EXPECT_EQ("left", config.getCognitiveLoadEye());
    }

    Qelt::Testing::RegistrySandbox sandbox;
    Qelt::Testing::TemporaryDirectory files;
};

// One registry scenario. errors and infos are the exact log lines, in order, at those levels.
struct RegistryCase {
    const char* name;
    const char* registryJson;  // the key's values file; null: the key is absent
    std::uint16_t port;
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    // Why the one WARN line says the value was ignored; null: no WARN line.
    const char* ignoredBecause = nullptr;
    // The values file is a directory instead (registryJson is then unused).
    bool valuesFileIsDirectory = false;
};

// Makes gtest print the case's name instead of dumping the struct's bytes.
void PrintTo(const RegistryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyWithRegistryTest : public ConfigValuesTest,
                                 public ::testing::WithParamInterface<RegistryCase> {};

// What the client does: read-only, with the registry, no path.
TEST_P(ReadOnlyWithRegistryTest, GivesTheSessionPortOrFallsBackTo13352) {
    // Sets up one of three registry states: the values file replaced by a directory, the file
    // written with the case's JSON, or no key at all.
    if (GetParam().valuesFileIsDirectory) {
        std::filesystem::create_directories(registryValues());
    } else if (GetParam().registryJson != nullptr) {
        writeRegistryValues(GetParam().registryJson);
    }
    LogCapture log;
    // An empty path, read-only, with the registry, matching the client's call.
    const ConfigValues config(L"", true, true);
    EXPECT_EQ(GetParam().port, config.getSessionListenPort());
    EXPECT_EQ(GetParam().errors, log.errors());
    EXPECT_EQ(GetParam().infos, log.infos());
    // At most one WARN line is expected, and its text is built from the values file's path and the
    // case's reason.
    std::vector<std::string> warnings;
    if (GetParam().ignoredBecause != nullptr) {
        warnings.push_back("Ignoring registry value sessionListenPort in " + registryValues().string() +
                           ": " + GetParam().ignoredBecause);
    }
    EXPECT_EQ(warnings, log.messagesAt(log4cplus::WARN_LOG_LEVEL));
    EXPECT_EQ(13601, config.getMinDataListenPort());
    EXPECT_EQ(13800, config.getMaxDataListenPort());
    EXPECT_EQ("", config.getLogDirectory());
    EXPECT_EQ("left", config.getCognitiveLoadEye());
    // In read-only mode an empty path stays empty. Compare the writable test below, which fills in
    // a path beside the executable.
    EXPECT_EQ(L"", config.getConfigFilePath());
    // Read-only construction must not write to the registry. The directory is still a directory,
    // an absent key creates no local-machine folder, and an existing file is unchanged.
    if (GetParam().valuesFileIsDirectory) {
        EXPECT_TRUE(std::filesystem::is_directory(registryValues()));
    } else if (GetParam().registryJson == nullptr) {
        EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine()));
    } else {
        EXPECT_EQ(GetParam().registryJson, Qelt::Testing::readFile(registryValues()));
    }
}

// Traced limits: 0 and 65535 are taken as they stand. 65536 fits a REG_DWORD but not a uint16_t,
// so it logs its own error and falls back. 4294967296 needs more than four bytes, so the entry
// itself is ignored with a WARN line. NameInOtherCase finds the port under an upper-case name. The
// final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyWithRegistryTest,
    ::testing::Values(
        RegistryCase{"KeyAbsent", nullptr, 13352, {"Error opening registry: File Not Found."}, {}},
        RegistryCase{"ValueAbsent", "{}", 13352, {absentText, absentText}, {usingDefault}},
        RegistryCase{
            "Port14000", R"({"sessionListenPort": {"type": "REG_DWORD", "data": 14000}})", 14000, {}, {}},
        RegistryCase{"PortZero", R"({"sessionListenPort": {"type": "REG_DWORD", "data": 0}})", 0, {}, {}},
        RegistryCase{
            "Port65535", R"({"sessionListenPort": {"type": "REG_DWORD", "data": 65535}})", 65535, {}, {}},
        RegistryCase{"Port65536",
                     R"({"sessionListenPort": {"type": "REG_DWORD", "data": 65536}})",
                     13352,
                     {"Value too large (expected uint16_t)."},
                     {usingDefault}},
        RegistryCase{"PortAsText",
                     R"({"sessionListenPort": {"type": "REG_SZ", "data": "5"}})",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "it is stored as REG_SZ, not REG_DWORD"},
        RegistryCase{"PortAsLongerText",
                     R"({"sessionListenPort": {"type": "REG_SZ", "data": "14000"}})",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "it is stored as REG_SZ, not REG_DWORD"},
        RegistryCase{"DwordHoldingGarbage",
                     R"({"sessionListenPort": {"type": "REG_DWORD", "data": "abc"}})",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "its entry is no valid REG_DWORD or REG_SZ"},
        RegistryCase{"DwordOfMoreThanFourBytes",
                     R"({"sessionListenPort": {"type": "REG_DWORD", "data": 4294967296}})",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "its entry is no valid REG_DWORD or REG_SZ"},
        RegistryCase{"ValuesFileNotJson",
                     "{ sessionListenPort",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "it is not valid JSON"},
        RegistryCase{"ValuesFileEmpty", "", 13352, {absentText, absentText}, {usingDefault}, "it is empty"},
        RegistryCase{"ValuesFileNotAnObject",
                     "[14000]",
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "it does not hold a JSON object of values"},
        RegistryCase{"ValuesFileIsADirectory",
                     nullptr,
                     13352,
                     {absentText, absentText},
                     {usingDefault},
                     "it cannot be read (Is a directory)",
                     true},
        RegistryCase{"NameInOtherCase",
                     R"({"SESSIONLISTENPORT": {"type": "REG_DWORD", "data": 14001}})",
                     14001,
                     {},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both stores hold other ports, yet only defaults come out. Without the registry, read-only
// construction reads neither store, though it still records the path it was given.
TEST_F(ConfigValuesTest, ReadOnlyWithoutRegistryTouchesNeitherRegistryNorFile) {
    writeRegistryValues(R"({"sessionListenPort": {"type": "REG_DWORD", "data": 14000}})");
    writeConfigFile(R"({"sessionListenPort": 15000})");
    const ConfigValues config(configPath(), true, false);
    expectDefaults(config);
    EXPECT_EQ(configPath(), config.getConfigFilePath());
}

// A writable configuration without the registry does not create the missing file, and it leaves
// the sandbox empty.
TEST_F(ConfigValuesTest, WritableWithoutRegistryAndNoFileCreatesNothing) {
    const ConfigValues config(configPath(), false, false);
    expectDefaults(config);
    EXPECT_FALSE(std::filesystem::exists(configFile()));
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.root()));
}

// With an empty path, writable construction looks for runtimeConfig.json beside the test
// executable. The ASSERT stops the test if such a file exists, because it would be read and would
// change the defaults.
TEST_F(ConfigValuesTest, WritableWithoutPathLooksBesideTheExecutable) {
    const std::filesystem::path besideExecutable = getExecutablePath().parent_path() / "runtimeConfig.json";
    ASSERT_FALSE(std::filesystem::exists(besideExecutable)) << "a file beside the test would be read";
    const ConfigValues config(L"", false, false);
    EXPECT_EQ(toWideString(besideExecutable.string()), config.getConfigFilePath());
    EXPECT_FALSE(std::filesystem::exists(besideExecutable));
    expectDefaults(config);
}

// Keys in the file override their defaults, keys absent from it keep their defaults, and the
// unknown "extra" key is ignored.
TEST_F(ConfigValuesTest, WritableReadsTheFilesKeys) {
    writeConfigFile(R"({"minDataListenPort": 20000, "cognitiveLoadEye": "right", "extra": 1})");
    const ConfigValues config(configPath(), false, false);
    EXPECT_EQ(20000, config.getMinDataListenPort());
    EXPECT_EQ("right", config.getCognitiveLoadEye());
    EXPECT_EQ(13352, config.getSessionListenPort());
    EXPECT_EQ(13800, config.getMaxDataListenPort());
    EXPECT_EQ("", config.getLogDirectory());
}

// With no file present, the file is created with all 12 default keys, sorted by name and indented
// by four spaces. The three vqr directory keys hold the data directory. The registry receives the
// port as a REG_DWORD.
TEST_F(ConfigValuesTest, WritableWithRegistryCreatesTheFileAndWritesThePort) {
    const ConfigValues config(configPath(), false, true);
    const std::string directory = dataDirectory();
    EXPECT_EQ(
        "{\n"
        "    \"cognitiveLoadEye\" : \"left\",\n"
        "    \"logDirectory\" : \"\",\n"
        "    \"maxDataListenPort\" : 13800,\n"
        "    \"minDataListenPort\" : 13601,\n"
        "    \"sessionListenPort\" : 13352,\n"
        "    \"vqr_cache_directory\" : \"" +
            directory +
            "\",\n"
            "    \"vqr_certs_directory\" : \"" +
            directory +
            "\",\n"
            "    \"vqr_iot_reg_service\" : \"https://gateway.qelt.invalid/biodata-gateway/v1/thing\",\n"
            "    \"vqr_log_directory\" : \"" +
            directory +
            "\",\n"
            "    \"vqr_log_level\" : \"error\",\n"
            "    \"vqr_service_proxy\" : \"\",\n"
            "    \"vqr_session_service\" : \"https://gateway.qelt.invalid/biodata-gateway/v1/sessions\"\n"
            "}",
        Qelt::Testing::readFile(configFile()));
    expectDefaults(config);
    EXPECT_EQ(13352u, registryPort());
    EXPECT_THAT(Qelt::Testing::readFile(registryValues()), ::testing::HasSubstr("\"REG_DWORD\""));
    // getDefaults holds the same 12 keys that were written to the file.
    EXPECT_EQ(12u, config.getDefaults().size());
    // No temporary file is left beside it.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(files.path()), {}));
}

// An existing file supplies the port that is written to the registry. The file keeps its exact
// text rather than being rewritten with the missing defaults.
TEST_F(ConfigValuesTest, WritableWithRegistryWritesThePortOfTheFile) {
    writeConfigFile(R"({"sessionListenPort": 14000})");
    const ConfigValues config(configPath(), false, true);
    EXPECT_EQ(14000, config.getSessionListenPort());
    EXPECT_EQ(14000u, registryPort());
    EXPECT_EQ(R"({"sessionListenPort": 14000})", Qelt::Testing::readFile(configFile()));
}

// SENVARA_REGISTRY_ROOT names a regular file, so no registry key can be made below it.
// Construction still succeeds, creates the configuration file and gives the defaults.
TEST_F(ConfigValuesTest, WritableWithAnUnusableRegistryStillCreatesTheFile) {
    Qelt::Testing::writeFile(files.path() / "not-a-directory", "x");
    const Qelt::Testing::ScopedEnvironment root("SENVARA_REGISTRY_ROOT",
                                                (files.path() / "not-a-directory").string());
    const ConfigValues config(configPath(), false, true);
    EXPECT_TRUE(std::filesystem::exists(configFile()));
    expectDefaults(config);
}

// One file scenario, given as the file's text, the port and eye expected, and the ERROR lines in
// order.
struct FileCase {
    const char* name;
    const char* json;
    std::uint16_t sessionPort;
    const char* eye;
    std::vector<std::string> errors;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class WritableFileValueTest : public ConfigValuesTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WritableFileValueTest, TakesGoodValuesAndDefaultsForOthers) {
    writeConfigFile(GetParam().json);
    LogCapture log;
    const ConfigValues config(configPath(), false, false);
    EXPECT_EQ(GetParam().sessionPort, config.getSessionListenPort());
    EXPECT_EQ(GetParam().eye, config.getCognitiveLoadEye());
    EXPECT_EQ(GetParam().errors, log.errors());
}

// In the cases below, a missing string key logs one such line and a missing port logs none.
// MissingStringsAreLogged lacks only cognitiveLoadEye and logs one line, while a top level with no
// members lacks both logDirectory and cognitiveLoadEye and logs two.
const std::string invalidValue = "Invalid value read, using default instead.";

// A port given as text is refused even when its digits are valid, and the message reports uint64_t
// as the expected format. 65536 is one past the uint16_t maximum. A number for cognitiveLoadEye
// logs both the format error and the default line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritableFileValueTest,
    ::testing::Values(
        FileCase{"PortAsText",
                 R"({"sessionListenPort": "13399", "logDirectory": "", "cognitiveLoadEye": "left"})",
                 13352,
                 "left",
                 {"Invalid format (expected uint64_t) for key=sessionListenPort"}},
        FileCase{"PortTooLarge",
                 R"({"sessionListenPort": 65536, "logDirectory": "", "cognitiveLoadEye": "left"})",
                 13352,
                 "left",
                 {"Value too large (expected uint16_t) for key=sessionListenPort"}},
        FileCase{"PortTaken",
                 R"({"sessionListenPort": 14000, "logDirectory": "", "cognitiveLoadEye": "both"})",
                 14000,
                 "both",
                 {}},
        FileCase{"EyeAsNumber",
                 R"({"logDirectory": "", "cognitiveLoadEye": 5})",
                 13352,
                 "left",
                 {"Invalid format (expected string) for key=cognitiveLoadEye", invalidValue}},
        FileCase{"MissingStringsAreLogged",
                 R"({"sessionListenPort": 14000, "logDirectory": "/var/log/x"})",
                 14000,
                 "left",
                 {invalidValue}},
        // A top level that is no object holds no members: every key falls back to its default.
        FileCase{"TopLevelArray", "[1, 2]", 13352, "left", {invalidValue, invalidValue}},
        FileCase{"TopLevelNumber", "5", 13352, "left", {invalidValue, invalidValue}}),
    [](const auto& info) { return std::string(info.param.name); });

// An existing file that is not JSON makes construction throw code 5. No values.json exists
// afterwards, so the registry was not written.
TEST_F(ConfigValuesTest, FileThatIsNotJsonMakesTheWritableConstructorFail) {
    writeConfigFile("{ not json");
    try {
        ConfigValues config(configPath(), false, true);
        FAIL() << "constructed";
    } catch (const Abi::ConfigurationError& error) {
        EXPECT_EQ(5, error.code());
    }
    EXPECT_FALSE(std::filesystem::exists(sandbox.localMachine() / configDirectory / "values.json"));
}

// The parent directory does not exist, so the file cannot be created. The exception carries
// generic text while the log names the path, and the missing directory is not created along the
// way.
TEST_F(ConfigValuesTest, FileThatCannotBeCreatedRaisesInsteadOfLeavingAPart) {
    const std::filesystem::path missingDirectory = files.path() / "missing" / "runtimeConfig.json";
    const std::wstring path = toWideString(missingDirectory.string());
    LogCapture log;
    Qelt::Testing::expectConfigurationError([&] { ConfigValues config(path, false, true); }, 1,
                                            "Config file could not be loaded");
    EXPECT_THAT(log.errors(),
                ElementsAre("Config file [ " + missingDirectory.string() + " ] could not be loaded"));
    EXPECT_FALSE(std::filesystem::exists(missingDirectory.parent_path()));
}

// Constructs a writable configuration while no file may grow past 64 bytes, and exits with 0 when
// that raised ConfigurationError code 1 and left nothing in the directory.
[[noreturn]] void constructWhileFilesCannotGrow(const std::wstring& path,
                                                const std::filesystem::path& directory) {
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error rather than end the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // 64 bytes is far below the default file, which alone spells out several long directory paths,
    // so writing it must be cut short.
    limit.rlim_cur = 64;
    limit.rlim_max = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    // 2 means nothing was thrown, 3 means the wrong code or something left in the directory, and 0
    // is the expected outcome.
    int status = 2;
    try {
        ConfigValues config(path, false, true);
    } catch (const Abi::ConfigurationError& error) {
        status = error.code() == 1 && std::filesystem::is_empty(directory) ? 0 : 3;
    }
    // This child ends without the fixture's clean-up: its own temporary folders go here.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    std::filesystem::remove_all(std::getenv("SENVARA_REGISTRY_ROOT"), ignored);
    Qelt::Testing::removeRunFolder();
    // _Exit skips destructors and atexit handlers. That is why the clean-up above is done by hand,
    // and why the limit never reaches the fixture's own teardown.
    std::_Exit(status);
}

TEST_F(ConfigValuesTest, FileCutShortWhileWritingRaisesAndLeavesNoFile) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(constructWhileFilesCannotGrow(configPath(), files.path()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigValuesTest, DirectoryDefaultsAreUtf8TextOfTheDataDirectory) {
    const Qelt::Testing::TemporaryDirectory base;
    // A folder name with escaped non-ASCII bytes, to check that it reaches the defaults and the
    // file unaltered.
    const std::filesystem::path folder = base.path() / "d\xc3\xa4t\xc3\xa4 \xce\xa9";
    std::filesystem::create_directories(folder);
    Qelt::Utils::Platform::overrideKnownFolders(folder.string(), folder.string());
    // The optional lets construction happen while the known folders are overridden, and keeps the
    // object alive after they are restored.
    std::optional<ConfigValues> config;
    config.emplace(configPath(), false, true);
    // Restored right away, so that the override cannot leak past this construction into later code
    // or tests.
    Qelt::Testing::restoreDataFolder();

    const std::string expected = folder.string() + "/Qelt/Qelt Senvara/";
    for (const char* key : {"vqr_log_directory", "vqr_certs_directory", "vqr_cache_directory"}) {
        EXPECT_EQ(expected, config->getDefaults().at(key).asString()) << key;
    }
    const Json::Value written = Qelt::Testing::parseJson(Qelt::Testing::readFile(configFile()));
    EXPECT_EQ(expected, written["vqr_log_directory"].asString());
}

// After each setter the getters return the new value. The file text, the registry port and
// getDefaults all still show 13352 and the other original values.
TEST_F(ConfigValuesTest, SettersChangeOnlyTheValuesInMemory) {
    ConfigValues config(configPath(), false, true);
    const std::string fileBefore = Qelt::Testing::readFile(configFile());
    config.setSessionListenPort(1);
    config.setMinDataListenPort(2);
    config.setMaxDataListenPort(3);
    config.setLogDirectory("/logs");
    config.setCognitiveLoadEye("right");
    EXPECT_EQ(1, config.getSessionListenPort());
    EXPECT_EQ(2, config.getMinDataListenPort());
    EXPECT_EQ(3, config.getMaxDataListenPort());
    EXPECT_EQ("/logs", config.getLogDirectory());
    EXPECT_EQ("right", config.getCognitiveLoadEye());
    EXPECT_EQ(fileBefore, Qelt::Testing::readFile(configFile()));
    EXPECT_EQ(13352u, registryPort());
    EXPECT_EQ(13352, config.getDefaults().at("sessionListenPort").asInt());
}

}  // namespace
}  // namespace Qelt::Senvara::Core
