/*
 * Defines the constructors of ConfigurationError, which keeps its code beside the logic_error
 * message, and HandshakeError, whose what() returns its own stored string.
 */
#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

// The string form forwards its characters to the C-string form.
ConfigurationError::ConfigurationError(const std::string& message, std::uint8_t code)
    : ConfigurationError(message.c_str(), code) {}

ConfigurationError::ConfigurationError(const char* message, std::uint8_t code)
    : std::logic_error(message), code_(code) {}

HandshakeError::HandshakeError(const std::string& message) : message_(message) {}

HandshakeError::HandshakeError(const char* message) : message_(message) {}

const char* HandshakeError::what() const noexcept {
    return message_.c_str();
}

}  // namespace Qelt::Senvara::Abi
