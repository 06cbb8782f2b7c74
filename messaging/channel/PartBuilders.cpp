/*
 * Builds the pieces a channel needs below its sockets. The two transport builders wrap a shared
 * socket in a ZeroMQ inbound or outbound transport, so one socket can back both directions. The
 * two factory builders switch on the serialization layer, return a protobuf message factory for
 * PROTOBUF, and throw TransportError for every other value.
 */
#include "messaging/channel/PartBuilders.h"

#include <utility>

#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqOutboundTransport.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

using Abi::SerializationLayer;

// Shared by both factory builders, so an unset layer reads the same on either side.
constexpr char uninitializedLayerText[] = "Serialization layer type is uninitialized.";
constexpr char unknownLayerText[] = "Unknown serialization type";

}  // namespace

std::unique_ptr<Abi::IInboundTransport> InboundTransportBuilder::build(std::shared_ptr<BaseZmqSocket> socket) {
    return std::make_unique<ZmqInboundTransport>(std::move(socket));
}

std::unique_ptr<Abi::IOutboundTransport> OutboundTransportBuilder::build(std::shared_ptr<BaseZmqSocket> socket) {
    return std::make_unique<ZmqOutboundTransport>(std::move(socket));
}

// UNINITIALIZED and JSON each throw with their own text. A value outside the listed enumerators
// leaves the switch and reaches the unknown-layer throw below.
std::unique_ptr<Abi::IInboundMessageFactory> InboundMessageFactoryBuilder::build(SerializationLayer layer) {
    switch (layer) {
        case SerializationLayer::UNINITIALIZED:
            throw Abi::TransportError(uninitializedLayerText);
        case SerializationLayer::PROTOBUF:
            return std::make_unique<Abi::ProtobufInboundMessageFactory>();
        case SerializationLayer::JSON:
            throw Abi::TransportError(
                "JSON is not a supported inbound message type, no factory has been implemented.");
    }
    throw Abi::TransportError(unknownLayerText);
}

std::unique_ptr<Abi::IOutboundMessageFactory> OutboundMessageFactoryBuilder::build(SerializationLayer layer) {
    switch (layer) {
        case SerializationLayer::UNINITIALIZED:
            throw Abi::TransportError(uninitializedLayerText);
        case SerializationLayer::PROTOBUF:
            return std::make_unique<Abi::ProtobufOutboundMessageFactory>();
        // JSON leaves the switch here, so on the outbound side it gets the unknown-layer text
        // rather than a message of its own.
        case SerializationLayer::JSON:
            break;
    }
    throw Abi::TransportError(unknownLayerText);
}

}  // namespace Qelt::Senvara::MessagingSystem
