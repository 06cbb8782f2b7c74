#pragma once

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/errors/Errors.h"

// Checks shared by the configuration tests.
namespace Qelt::Testing {

inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Runs the statement and checks that it raises ConfigurationError with the code and text.
template <typename Statement>
void expectConfigurationError(Statement statement, std::uint8_t code, const std::string& text) {
    try {
        statement();
        ADD_FAILURE() << "no ConfigurationError; expected code " << int(code) << " \"" << text << "\"";
    } catch (const Qelt::Senvara::Abi::ConfigurationError& error) {
        EXPECT_EQ(code, error.code());
        EXPECT_EQ(text, error.what());
    }
}

}  // namespace Qelt::Testing
