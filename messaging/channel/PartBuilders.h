#pragma once

#include <memory>

#include "abi/serialization/IInboundMessageFactory.h"
#include "abi/serialization/IOutboundMessageFactory.h"
#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/IInboundTransport.h"
#include "messaging/transport/IOutboundTransport.h"
#include "messaging/transport/TransportConfig.h"

// The parts of a channel below its sockets: transports over a socket, and the message factories of a
// serialization layer.
namespace Qelt::Senvara::MessagingSystem {

class InboundTransportBuilder {
public:
    virtual ~InboundTransportBuilder() = default;
    std::unique_ptr<Abi::IInboundTransport> build(std::shared_ptr<BaseZmqSocket> socket);
};

class OutboundTransportBuilder {
public:
    virtual ~OutboundTransportBuilder() = default;
    std::unique_ptr<Abi::IOutboundTransport> build(std::shared_ptr<BaseZmqSocket> socket);
};

// TransportError for any layer but PROTOBUF.
class InboundMessageFactoryBuilder {
public:
    virtual ~InboundMessageFactoryBuilder() = default;
    std::unique_ptr<Abi::IInboundMessageFactory> build(Abi::SerializationLayer layer);
};

// TransportError for any layer but PROTOBUF.
class OutboundMessageFactoryBuilder {
public:
    virtual ~OutboundMessageFactoryBuilder() = default;
    std::unique_ptr<Abi::IOutboundMessageFactory> build(Abi::SerializationLayer layer);
};

}  // namespace Qelt::Senvara::MessagingSystem
