#pragma once

#include <cstdint>
#include <string>

// The codes that the configuration classes give their ConfigurationError (the code tells which check failed).
namespace Qelt::Senvara::Utils::ConfigurationCode {

constexpr std::uint8_t notOpened = 0;
constexpr std::uint8_t sourceNotFound = 1;  // also a configuration file that could not be created
constexpr std::uint8_t keyPathTooLong = 2;
constexpr std::uint8_t accessRefused = 3;
constexpr std::uint8_t notClosed = 4;
constexpr std::uint8_t invalidDocument = 5;
constexpr std::uint8_t valueAbsent = 6;  // also a registry value of another type or size, or unreadable
constexpr std::uint8_t valueNotWritten = 7;
constexpr std::uint8_t valueNameTooLong = 8;
constexpr std::uint8_t valueNotDeleted = 9;
constexpr std::uint8_t valueTooLarge = 10;
constexpr std::uint8_t wrongType = 11;

}  // namespace Qelt::Senvara::Utils::ConfigurationCode

namespace Qelt::Senvara::Utils {

// Logs the text at ERROR, then raises ConfigurationError with it and the code.
[[noreturn]] void logAndRaise(const std::string& text, std::uint8_t code);

}  // namespace Qelt::Senvara::Utils
