#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "support/config/IDefaultConfigValues.h"

namespace Qelt::Senvara::Utils {
class JsonConfig;
class SystemRegistryConfig;
}  // namespace Qelt::Senvara::Utils

namespace Qelt::Senvara::Core {

// The full path of the running executable.
std::filesystem::path getExecutablePath();

// The runtime configuration: twelve keys with built-in defaults, read once at construction.
//   read-only: the defaults, with sessionListenPort taken from the registry key when useRegistry is set;
//     nothing is created or written.
//   writable: the JSON file (by default "runtimeConfig.json" beside the executable) is read, and created
//     with all defaults first when it is missing and useRegistry is set; with the registry,
//     sessionListenPort is then written to the registry key.
// A registry key that cannot be opened is not used. A JSON file that cannot be read or parsed, or cannot
// be created, makes the constructor raise ConfigurationError.
class ConfigValues : public IDefaultConfigValues {
public:
    using ValueMap = std::unordered_map<std::string, Json::Value>;

    ConfigValues(const std::wstring& configFilePath, bool readOnly, bool useRegistry);
    const ValueMap& getDefaults() const override;
    ~ConfigValues() override;

    std::uint16_t getSessionListenPort() const;
    std::uint16_t getMinDataListenPort() const;
    std::uint16_t getMaxDataListenPort() const;
    std::string getLogDirectory() const;
    std::string getCognitiveLoadEye() const;
    std::wstring getConfigFilePath() const;

    // Change the value held in memory only.
    void setSessionListenPort(std::uint16_t port);
    void setMinDataListenPort(std::uint16_t port);
    void setMaxDataListenPort(std::uint16_t port);
    void setLogDirectory(const std::string& directory);
    void setCognitiveLoadEye(const std::string& eye);

private:
    void fillDefaults();
    void loadJsonFile();
    void writeConfigFile(const std::wstring& path) const;
    void openRegistry();
    void applyDefaults();
    void readFromJson();
    void writeToRegistry();
    void readFromRegistry();
    bool isRegistryAvailable() const;

    template <typename T>
    T readJson(const std::string& key) const;
    template <typename T>
    T readRegistry(const std::string& key) const;

    std::uint16_t defaultPort(const std::string& key) const;

    ValueMap values_;
    ValueMap defaults_;
    std::shared_ptr<Utils::SystemRegistryConfig> registry_;
    std::shared_ptr<Utils::JsonConfig> json_;
    std::wstring configFilePath_;
    bool useRegistry_;
    bool readOnly_;
};

}  // namespace Qelt::Senvara::Core
