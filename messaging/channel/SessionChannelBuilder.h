#pragma once

#include <memory>
#include <utility>

#include "messaging/channel/Channel.h"
#include "messaging/transport/IInboundTransport.h"
#include "messaging/transport/IOutboundTransport.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/PortFinder.h"
#include "messaging/transport/TransportConfig.h"
#include "messaging/transport/Uri.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara::MessagingSystem {

// The request/reply session channel: one socket serves both directions. Builders throw TransportError
// for a configuration they cannot serve.
class SessionChannelBuilder {
public:
    // Connects a REQ socket to the session URI; the channel is named "clientSession" with a fresh UUID.
    // The transport layer must be REQ_REP.
    std::unique_ptr<Channel> buildClientSessionChannel(const Uri& uri, const Abi::TransportConfig& config,
                                                       std::shared_ptr<Abi::BaseNerimContext> context);
    // Binds a REP socket; the channel is named "serverSession". Returns the URI peers connect to.
    std::pair<Uri, std::unique_ptr<Channel>> buildServerSessionChannel(
        const Uri& bindUri, const Abi::TransportConfig& config, std::shared_ptr<Abi::BaseNerimContext> context);
    std::pair<Uri, std::unique_ptr<Channel>> buildServerSessionChannel(
        PortFinder& portFinder, const Abi::TransportConfig& config,
        std::shared_ptr<Abi::BaseNerimContext> context);

    // Factories of the layer, facades over the transports, and the channel.
    std::unique_ptr<Channel> buildChannel(Abi::ConnectionIdentifier identifier,
                                          std::unique_ptr<Abi::IInboundTransport> inboundTransport,
                                          std::unique_ptr<Abi::IOutboundTransport> outboundTransport,
                                          Abi::SerializationLayer layer);
};

}  // namespace Qelt::Senvara::MessagingSystem
