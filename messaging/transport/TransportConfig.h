#pragma once

#include <cstdint>

// How a channel is built: its socket pattern and the encoding of its messages.
namespace Qelt::Senvara::Abi {

enum class TransportLayer : std::int32_t {
    UNKNOWN = 0,  // refused everywhere
    REQ_REP = 1,  // request/reply: the session channel
    TCP = 2,      // pair sockets over TCP, the inbound one monitored: the data channel
    PAIR = 3,     // pair sockets without a monitor
};

enum class SerializationLayer : std::int32_t {
    UNINITIALIZED = 0,
    PROTOBUF = 1,
    JSON = 2,  // named, but no factory exists
};

struct TransportConfig {
    std::int32_t reserved = 1;  // read by nobody
    TransportLayer transportLayer = TransportLayer::UNKNOWN;
    SerializationLayer serializationLayer = SerializationLayer::UNINITIALIZED;
};

}  // namespace Qelt::Senvara::Abi
