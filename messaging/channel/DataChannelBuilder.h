#pragma once

#include <memory>

#include "abi/serialization/OutboundMessageFacade.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/PartBuilders.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/PortFinder.h"
#include "messaging/transport/TransportConfig.h"
#include "messaging/transport/Uri.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara::MessagingSystem {

// The data channel: a pair socket for each direction, the inbound one monitored on the client side.
// Every channel it builds carries a copy of the builder's identifier. Throws TransportError for a
// configuration it cannot serve.
class DataChannelBuilder {
public:
    DataChannelBuilder(Abi::ConnectionIdentifier identifier, const Abi::TransportConfig& config,
                       std::shared_ptr<Abi::BaseNerimContext> context);
    virtual ~DataChannelBuilder() = default;

    // Connects a monitored inbound socket and an outbound socket to the peer's two endpoints.
    std::unique_ptr<Channel> BuildClientDataChannel(const Uri& inboundUri, const Uri& outboundUri);
    // Server side, first phase: binds the outbound socket; returns the URI the peer connects to.
    Uri BuildDataChannelPhaseOne(const Uri& bindUri);
    Uri BuildDataChannelPhaseOne(PortFinder& portFinder);
    // Server side, second phase: connects the inbound socket to the peer and completes the channel.
    std::unique_ptr<Channel> BuildDataChannelPhaseTwo(const Uri& peerUri);

private:
    Abi::TransportConfig config_;
    std::unique_ptr<InboundTransportBuilder> inboundTransportBuilder_;
    std::unique_ptr<OutboundTransportBuilder> outboundTransportBuilder_;
    std::unique_ptr<InboundMessageFactoryBuilder> inboundMessageFactoryBuilder_;
    std::unique_ptr<OutboundMessageFactoryBuilder> outboundMessageFactoryBuilder_;
    std::unique_ptr<Abi::OutboundMessageFacade> pendingOutboundFacade_;
    std::shared_ptr<Abi::BaseNerimContext> context_;
    Abi::ConnectionIdentifier identifier_;
};

}  // namespace Qelt::Senvara::MessagingSystem
