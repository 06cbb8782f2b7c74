#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

// The failures of the system's own layers. Each class names the layer that failed; all of them
// derive from the standard hierarchy so callers may catch them one by one or as std::exception.
namespace Qelt::Senvara::Abi {

// Framing and deserialization failures, and sending a null message.
class SerializationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Unexpected or missing messages on the connection and in the handshake.
class ProtocolError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Failures of the ZeroMQ layer and the builders.
class TransportError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Failures of the configuration classes; the code tells which check failed.
class ConfigurationError : public std::logic_error {
public:
    ConfigurationError(const std::string& message, std::uint8_t code);
    ConfigurationError(const char* message, std::uint8_t code);

    std::uint8_t code() const noexcept { return code_; }

private:
    std::uint8_t code_;
};

// The runtime is absent or rejects the client during the handshake. Deliberately not a
// logic_error: callers tell a refused connection apart from a programming error.
class HandshakeError : public std::exception {
public:
    explicit HandshakeError(const std::string& message);
    explicit HandshakeError(const char* message);

    const char* what() const noexcept override;

private:
    std::string message_;
};

// A receive on an inbound transport whose socket is not connected.
class NotConnectedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Qelt::Senvara::Abi
