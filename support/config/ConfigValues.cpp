/*
 * Builds the runtime configuration at construction from built-in defaults, an optional JSON file
 * and an optional registry key. The constructor fills defaults_ and, when writable, finds or
 * creates the JSON file. It then opens the registry and copies every default into values_. A
 * writable configuration next overlays values from the file and pushes sessionListenPort to the
 * registry; a read-only one takes sessionListenPort from the registry instead. Afterwards values_
 * holds every key, so getters always find theirs. A value that fails to read from JSON, or raises
 * ConfigurationError from the registry, falls back to its key's default.
 */
#include "support/config/ConfigValues.h"

#include <json/writer.h>

#include <array>
#include <stdexcept>

#include "support/config/ConfigurationErrors.h"
#include "support/config/JsonConfig.h"
#include "support/config/SystemRegistryConfig.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "support/platform/AtomicFile.h"
#include "support/platform/Process.h"
#include "support/utils/FileHelper.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Senvara::Core {
namespace {

using Abi::ConfigurationError;
using Utils::toNarrowString;
using Utils::toWideString;

constexpr char sessionListenPortKey[] = "sessionListenPort";
constexpr char minDataListenPortKey[] = "minDataListenPort";
constexpr char maxDataListenPortKey[] = "maxDataListenPort";
constexpr char logDirectoryKey[] = "logDirectory";
constexpr char cognitiveLoadEyeKey[] = "cognitiveLoadEye";

constexpr char configFileName[] = "runtimeConfig.json";

// Each directory key asks the data directory for itself. Its text is UTF-8, as every narrow text here.
Json::Value dataDirectoryDefault() {
    // When building the directory text throws std::range_error, the default becomes "./".
    try {
        return Json::Value(toNarrowString(Utils::FileHelper().getDataDirectory()));
    } catch (const std::range_error&) {
        return Json::Value("./");
    }
}

// Which keys a writable configuration takes back from its file, and as what.
enum class ReadBack { port, text, never };

// One key: its name, a function that makes its default, and whether readFromJson takes it back.
struct ConfigKey {
    const char* name;
    Json::Value (*makeDefault)();
    ReadBack readBack;
};

// The twelve keys in the order their defaults are filled. The gateway's host is a reserved name that
// never resolves; the product's own gateway is not configured by default.
constexpr std::array<ConfigKey, 12> configKeys = {{
    {sessionListenPortKey, [] { return Json::Value(13352); }, ReadBack::port},
    {minDataListenPortKey, [] { return Json::Value(13601); }, ReadBack::port},
    {maxDataListenPortKey, [] { return Json::Value(13800); }, ReadBack::port},
    {logDirectoryKey, [] { return Json::Value(""); }, ReadBack::text},
    {cognitiveLoadEyeKey, [] { return Json::Value("left"); }, ReadBack::text},
    {"vqr_iot_reg_service",
     [] { return Json::Value("https://gateway.qelt.invalid/biodata-gateway/v1/thing"); }, ReadBack::never},
    {"vqr_session_service",
     [] { return Json::Value("https://gateway.qelt.invalid/biodata-gateway/v1/sessions"); }, ReadBack::never},
    {"vqr_service_proxy", [] { return Json::Value(""); }, ReadBack::never},
    {"vqr_log_level", [] { return Json::Value("error"); }, ReadBack::never},
    {"vqr_log_directory", dataDirectoryDefault, ReadBack::never},
    {"vqr_certs_directory", dataDirectoryDefault, ReadBack::never},
    {"vqr_cache_directory", dataDirectoryDefault, ReadBack::never},
}};

}  // namespace

std::filesystem::path getExecutablePath() {
    return std::filesystem::path(Qelt::Utils::Platform::executablePath());
}

// A port that is missing or unreadable in the file falls back to the key's default without
// logging, since every exception is swallowed.
template <>
std::uint16_t ConfigValues::readJson<std::uint16_t>(const std::string& key) const {
    try {
        return json_->readValue<std::uint16_t>(key);
    } catch (...) {
        return defaultPort(key);
    }
}

// Text values log the failure before using the default; defaults_.at throws std::out_of_range for
// a key that has no default.
template <>
std::string ConfigValues::readJson<std::string>(const std::string& key) const {
    try {
        return json_->readValue<std::string>(key);
    } catch (...) {
        SENVARA_LOG_ERROR(abiLogModule, "Invalid value read, using default instead.");
        return defaults_.at(key).asString();
    }
}

// Only ConfigurationError is caught; any other exception from the registry leaves the constructor.
template <>
std::uint16_t ConfigValues::readRegistry<std::uint16_t>(const std::string& key) const {
    try {
        return registry_->readValue<std::uint16_t>(key);
    } catch (const ConfigurationError& error) {
        SENVARA_LOG_ERROR(abiLogModule, error.what());
        SENVARA_LOG_INFO(abiLogModule, "Using default value for " << key);
        return defaultPort(key);
    }
}

ConfigValues::ConfigValues(const std::wstring& configFilePath, bool readOnly, bool useRegistry)
    : configFilePath_(configFilePath), useRegistry_(useRegistry), readOnly_(readOnly) {
    // Defaults come first, because every later step reads defaults_.
    fillDefaults();
    if (!readOnly_) {
        // Runs before openRegistry, so its isRegistryAvailable check reflects only the useRegistry
        // flag while registry_ is still empty.
        loadJsonFile();
    }
    openRegistry();
    // values_ is still empty here, so every key receives its default, and the reads after this
    // overwrite only the keys they take back.
    applyDefaults();
    if (!readOnly_) {
        // json_ stays null when the file is missing and no registry is in use; values_ then keeps
        // the defaults.
        if (json_) {
            readFromJson();
        }
        if (isRegistryAvailable()) {
            writeToRegistry();
        }
    } else if (isRegistryAvailable()) {
        readFromRegistry();
    }
}

ConfigValues::~ConfigValues() = default;

const ConfigValues::ValueMap& ConfigValues::getDefaults() const {
    return defaults_;
}

void ConfigValues::fillDefaults() {
    for (const ConfigKey& key : configKeys) {
        defaults_.emplace(key.name, key.makeDefault());
    }
}

void ConfigValues::loadJsonFile() {
    if (configFilePath_.empty()) {
        // An empty path means runtimeConfig.json in the executable's directory; the chosen path is
        // kept, so getConfigFilePath reports it.
        configFilePath_ = toWideString((getExecutablePath().parent_path() / configFileName).string());
    }
    // A missing file is created from the defaults only when the registry is in use; otherwise
    // json_ stays null.
    if (std::filesystem::exists(std::filesystem::path(toNarrowString(configFilePath_)))) {
        json_ = std::make_shared<Utils::JsonConfig>(configFilePath_);
    } else if (isRegistryAvailable()) {
        writeConfigFile(configFilePath_);
        json_ = std::make_shared<Utils::JsonConfig>(configFilePath_);
    }
}

void ConfigValues::writeConfigFile(const std::wstring& path) const {
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "None";
    builder["indentation"] = "    ";
    Json::Value root;
    // defaults_ is an unordered_map, so the key order in the written file is not fixed.
    for (const auto& [key, value] : defaults_) {
        root[key] = value;
    }
    // The file appears whole or not at all: a half-written file would break every later start. A file
    // that cannot be written fails as one that cannot be read back would.
    if (Qelt::Utils::Platform::replaceFile(toNarrowString(path), Json::writeString(builder, root)) != 0) {
        SENVARA_LOG_ERROR(abiLogModule, L"Config file [ " << path << L" ] could not be loaded");
        throw ConfigurationError("Config file could not be loaded", Utils::ConfigurationCode::sourceNotFound);
    }
}

void ConfigValues::openRegistry() {
    if (!useRegistry_) {
        return;
    }
    try {
        // Read-only configurations open the key with mode 0, writable ones with readWriteMode.
        registry_ = std::make_shared<Utils::SystemRegistryConfig>(
            Utils::configKeyPath, readOnly_ ? std::uint8_t{0} : Utils::BaseConfig::readWriteMode);
    } catch (...) {
        registry_.reset();
        useRegistry_ = false;
    }
}

void ConfigValues::applyDefaults() {
    for (const auto& [key, value] : defaults_) {
        // operator[] inserts a null value for an absent key, and null counts as empty, so the
        // default is copied in.
        Json::Value& current = values_[key];
        if (current.empty()) {
            current = value;
        }
    }
}

void ConfigValues::readFromJson() {
    for (const ConfigKey& key : configKeys) {
        // Ports are read first, then text keys; keys marked never keep their default whatever the
        // file holds.
        if (key.readBack == ReadBack::port) {
            values_[key.name] = Json::Value(static_cast<int>(readJson<std::uint16_t>(key.name)));
        }
    }
    for (const ConfigKey& key : configKeys) {
        if (key.readBack == ReadBack::text) {
            values_[key.name] = Json::Value(readJson<std::string>(key.name));
        }
    }
}

void ConfigValues::writeToRegistry() {
    // Only sessionListenPort goes to the registry; the other keys live in the JSON file alone.
    registry_->writeValue(sessionListenPortKey,
                          static_cast<std::uint32_t>(values_.at(sessionListenPortKey).asUInt()));
}

void ConfigValues::readFromRegistry() {
    // Read-only mode takes only sessionListenPort from the registry, and every other key keeps its
    // default.
    values_[sessionListenPortKey] =
        Json::Value(static_cast<int>(readRegistry<std::uint16_t>(sessionListenPortKey)));
}

bool ConfigValues::isRegistryAvailable() const {
    // True when the registry was requested and did not fail to open, or when an opened store
    // reports itself loaded.
    return useRegistry_ || (registry_ && registry_->isOpen());
}

std::uint16_t ConfigValues::defaultPort(const std::string& key) const {
    // Used only for port keys; minDataListenPort, for example, gives 13601.
    return static_cast<std::uint16_t>(defaults_.at(key).asUInt());
}

// at() finds the key, because applyDefaults put every key into values_.
std::uint16_t ConfigValues::getSessionListenPort() const {
    return static_cast<std::uint16_t>(values_.at(sessionListenPortKey).asUInt());
}

std::uint16_t ConfigValues::getMinDataListenPort() const {
    return static_cast<std::uint16_t>(values_.at(minDataListenPortKey).asUInt());
}

std::uint16_t ConfigValues::getMaxDataListenPort() const {
    return static_cast<std::uint16_t>(values_.at(maxDataListenPortKey).asUInt());
}

std::string ConfigValues::getLogDirectory() const {
    return values_.at(logDirectoryKey).asString();
}

std::string ConfigValues::getCognitiveLoadEye() const {
    return values_.at(cognitiveLoadEyeKey).asString();
}

std::wstring ConfigValues::getConfigFilePath() const {
    return configFilePath_;
}

void ConfigValues::setSessionListenPort(std::uint16_t port) {
    values_[sessionListenPortKey] = Json::Value(port);
}

void ConfigValues::setMinDataListenPort(std::uint16_t port) {
    values_[minDataListenPortKey] = Json::Value(port);
}

void ConfigValues::setMaxDataListenPort(std::uint16_t port) {
    values_[maxDataListenPortKey] = Json::Value(port);
}

void ConfigValues::setLogDirectory(const std::string& directory) {
    values_[logDirectoryKey] = Json::Value(directory);
}

void ConfigValues::setCognitiveLoadEye(const std::string& eye) {
    values_[cognitiveLoadEyeKey] = Json::Value(eye);
}

}  // namespace Qelt::Senvara::Core
