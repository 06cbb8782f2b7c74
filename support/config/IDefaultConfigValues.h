#pragma once

#include <json/value.h>

#include <string>
#include <unordered_map>

// The built-in defaults of a configuration, handed to a store that completes its document with them.
class IDefaultConfigValues {
public:
    virtual const std::unordered_map<std::string, Json::Value>& getDefaults() const = 0;
    virtual ~IDefaultConfigValues() = default;
};
