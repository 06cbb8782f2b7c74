#pragma once

#include <json/value.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/config/BaseConfig.h"
#include "support/config/IDefaultConfigValues.h"

namespace Qelt::Senvara::Utils {

// One JSON document read from a file at construction and kept in memory, with typed look-ups of its
// top-level members. Failures raise ConfigurationError with the code of the configuration's table.
class JsonConfig : public BaseConfig {
public:
    // Reads the file; raises code 1 when it cannot be read and 5 when it is not valid JSON.
    explicit JsonConfig(const std::wstring& path);
    // Reads the file if it can, then fills every member that is absent or empty from the defaults.
    JsonConfig(const std::wstring& path, const IDefaultConfigValues& defaults);
    ~JsonConfig() override;

    void open() override;
    void close() override;

    // A copy of the member; raises code 6 when it is absent, null, or an empty array or object, and
    // also when the document's top level is not an object.
    Json::Value getValue(const std::string& key) const;

    // The member as std::uint16_t (code 11 unless an unsigned integer, 10 above 65535) or as
    // std::string (code 11 unless a string).
    template <typename T>
    T readValue(const std::string& key) const;

private:
    std::ifstream file_;  // open only while open() reads the file
    Json::Value root_;
};

template <>
std::uint16_t JsonConfig::readValue<std::uint16_t>(const std::string& key) const;
template <>
std::string JsonConfig::readValue<std::string>(const std::string& key) const;

}  // namespace Qelt::Senvara::Utils
