#include "support/config/JsonConfig.h"

#include <json/reader.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/config/ConfigurationErrors.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Senvara::Utils {
namespace {

using Abi::ConfigurationError;

}  // namespace

JsonConfig::JsonConfig(const std::wstring& path) : BaseConfig(path, 0) {
    open();
}

JsonConfig::JsonConfig(const std::wstring& path, const IDefaultConfigValues& defaults) : BaseConfig(path, 0) {
    try {
        open();
    } catch (const ConfigurationError&) {
        SENVARA_LOG_INFO(abiLogModule, "Using only default values.");
    }
    std::unique_lock<std::shared_mutex> guard(lock_);
    // A top level that is neither an object nor null cannot take the defaults' members.
    if (!root_.isObject()) {
        root_ = Json::Value();
    }
    for (const auto& [key, value] : defaults.getDefaults()) {
        Json::Value& member = root_[key];
        if (member.empty()) {
            member = value;
        }
    }
}

JsonConfig::~JsonConfig() {
    close();
}

void JsonConfig::open() {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());

    try {
        file_.open(toNarrowString(source_), std::ios::in | std::ios::binary);
    } catch (const std::range_error&) {
        // A path that is no valid text names no file.
    }
    std::string document;
    char chunk[4096];
    while (file_.is_open() && (file_.read(chunk, sizeof chunk) || file_.gcount() > 0)) {
        document.append(chunk, static_cast<std::size_t>(file_.gcount()));
    }
    // A stream that never opened, or failed while reading (a directory, for instance).
    if (!file_.is_open() || file_.bad()) {
        file_.close();
        SENVARA_LOG_ERROR(abiLogModule, L"Config file [ " << source_ << L" ] could not be loaded");
        throw ConfigurationError("Config file could not be loaded", ConfigurationCode::sourceNotFound);
    }

    root_ = Json::Value();
    std::string errors;
    if (!reader->parse(document.data(), document.data() + document.size(), &root_, &errors)) {
        // Nothing of a document that failed to parse is kept.
        root_ = Json::Value();
        file_.close();
        logAndRaise("Failed to parse configuration " + errors, ConfigurationCode::invalidDocument);
    }

    std::unique_lock<std::shared_mutex> guard(lock_);
    file_.close();
    loaded_ = true;
}

void JsonConfig::close() {
    if (!file_.is_open()) {
        return;
    }
    try {
        file_.close();
    } catch (const std::exception& error) {
        SENVARA_LOG_ERROR(abiLogModule, "Exception thrown when closing: " << error.what());
    }
}

Json::Value JsonConfig::getValue(const std::string& key) const {
    Json::Value value;
    {
        std::shared_lock<std::shared_mutex> guard(lock_);
        // The member access of a document whose top level is not an object would raise the JSON
        // library's own error; such a document has no members.
        if (root_.isObject()) {
            value = root_[key];
        }
    }
    if (value.empty()) {
        throw ConfigurationError("Requested value that was not present in configuration:" + key,
                                 ConfigurationCode::valueAbsent);
    }
    return value;
}

template <>
std::uint16_t JsonConfig::readValue<std::uint16_t>(const std::string& key) const {
    const Json::Value value = getValue(key);
    if (!value.isUInt64()) {
        logAndRaise("Invalid format (expected uint64_t) for key=" + key, ConfigurationCode::wrongType);
    }
    if (value.asUInt64() > 0xFFFF) {
        logAndRaise("Value too large (expected uint16_t) for key=" + key, ConfigurationCode::valueTooLarge);
    }
    return static_cast<std::uint16_t>(value.asUInt64());
}

template <>
std::string JsonConfig::readValue<std::string>(const std::string& key) const {
    const Json::Value value = getValue(key);
    if (!value.isString()) {
        logAndRaise("Invalid format (expected string) for key=" + key, ConfigurationCode::wrongType);
    }
    return value.asString();
}

}  // namespace Qelt::Senvara::Utils
