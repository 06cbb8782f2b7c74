/*
 * Builds data channels from sockets, transports and message factories, each made by a builder
 * created in the constructor. The client side connects both sockets in one call. The server side
 * takes two calls in order. Phase one binds a server socket and parks its outbound facade in
 * pendingOutboundFacade_. Phase two connects the inbound socket to the peer and moves that facade
 * into the channel, which empties the slot again for the next phase one.
 */
#include "messaging/channel/DataChannelBuilder.h"

#include <utility>

#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

using Abi::TransportLayer;

// Error texts show the transport layer as its integer value, e.g. "2" for an enumerator whose
// value is 2.
std::string layerNumber(TransportLayer layer) {
    return std::to_string(static_cast<std::int32_t>(layer));
}

}  // namespace

DataChannelBuilder::DataChannelBuilder(Abi::ConnectionIdentifier identifier, const Abi::TransportConfig& config,
                                       std::shared_ptr<Abi::BaseNerimContext> context)
    : config_(config),
      inboundTransportBuilder_(std::make_unique<InboundTransportBuilder>()),
      outboundTransportBuilder_(std::make_unique<OutboundTransportBuilder>()),
      inboundMessageFactoryBuilder_(std::make_unique<InboundMessageFactoryBuilder>()),
      outboundMessageFactoryBuilder_(std::make_unique<OutboundMessageFactoryBuilder>()),
      context_(std::move(context)),
      identifier_(std::move(identifier)) {}

std::unique_ptr<Channel> DataChannelBuilder::BuildClientDataChannel(const Uri& inboundUri, const Uri& outboundUri) {
    ZmqSocketBuilder socketBuilder(context_);
    std::shared_ptr<BaseZmqSocket> inboundSocket =
        socketBuilder.buildMonitoredClientSocket(config_.transportLayer, inboundUri);
    std::shared_ptr<BaseZmqSocket> outboundSocket = socketBuilder.buildClientSocket(config_.transportLayer, outboundUri);
    // This shares the pending slot with the server path, so it replaces any facade that a phase
    // one left there.
    pendingOutboundFacade_ =
        std::make_unique<Abi::OutboundMessageFacade>(outboundTransportBuilder_->build(std::move(outboundSocket)));
    // A build that fails from here on drops the socket it connected: left pending, a later second phase
    // would take it for its own.
    try {
        auto inboundFacade =
            std::make_unique<Abi::InboundMessageFacade>(inboundTransportBuilder_->build(std::move(inboundSocket)));
        auto outboundFactory = outboundMessageFactoryBuilder_->build(config_.serializationLayer);
        auto inboundFactory = inboundMessageFactoryBuilder_->build(config_.serializationLayer);
        return std::make_unique<Channel>(identifier_, std::move(inboundFacade), std::move(pendingOutboundFacade_),
                                         std::move(inboundFactory), std::move(outboundFactory));
    } catch (...) {
        pendingOutboundFacade_.reset();
        throw;
    }
}

Uri DataChannelBuilder::BuildDataChannelPhaseOne(const Uri& bindUri) {
    // TCP and PAIR can both bind a given URI; any other layer is refused before a socket is made.
    if (config_.transportLayer != TransportLayer::TCP && config_.transportLayer != TransportLayer::PAIR) {
        throw Abi::TransportError("Cannot use BuildDataChannelPhaseOne() with requested TransportLayer=" +
                                  layerNumber(config_.transportLayer) + ". Use BuildSimpleServerChannel() instead");
    }
    auto [connectUri, socket] = ZmqSocketBuilder(context_).buildServerSocket(config_.transportLayer, bindUri);
    // Replaces any facade left by an earlier phase one that was never followed by phase two.
    pendingOutboundFacade_ = std::make_unique<Abi::OutboundMessageFacade>(
        outboundTransportBuilder_->build(std::shared_ptr<BaseZmqSocket>(std::move(socket))));
    return connectUri;
}

Uri DataChannelBuilder::BuildDataChannelPhaseOne(PortFinder& portFinder) {
    // With a port finder only TCP is accepted; PAIR has to use the overload that takes a bind URI.
    if (config_.transportLayer != TransportLayer::TCP) {
        throw Abi::TransportError("Cannot use BuildDataChannelPhaseOne(portFinder) with requested TransportLayer=" +
                                  layerNumber(config_.transportLayer) + " must be a Tcp Transport");
    }
    auto [connectUri, socket] = ZmqSocketBuilder(context_).buildServerSocket(config_.transportLayer, portFinder);
    pendingOutboundFacade_ = std::make_unique<Abi::OutboundMessageFacade>(
        outboundTransportBuilder_->build(std::shared_ptr<BaseZmqSocket>(std::move(socket))));
    return connectUri;
}

std::unique_ptr<Channel> DataChannelBuilder::BuildDataChannelPhaseTwo(const Uri& peerUri) {
    // This is also empty after a phase two or a client build has taken the facade, so each phase
    // one serves exactly one phase two.
    if (!pendingOutboundFacade_) {
        throw Abi::TransportError("Must call BuildDataChannelPhaseOne() before BuildDataChannelPhaseTwo()");
    }
    std::shared_ptr<BaseZmqSocket> inboundSocket =
        ZmqSocketBuilder(context_).buildClientSocket(config_.transportLayer, peerUri);
    // Unlike the client path, the inbound socket here is a plain client socket without a monitor.
    auto inboundTransport = inboundTransportBuilder_->build(std::move(inboundSocket));
    auto outboundFactory = outboundMessageFactoryBuilder_->build(config_.serializationLayer);
    auto inboundFactory = inboundMessageFactoryBuilder_->build(config_.serializationLayer);
    // If a step of this phase throws before the channel takes the facade, the facade stays parked,
    // and a retried phase two would reuse it.
    auto inboundFacade = std::make_unique<Abi::InboundMessageFacade>(std::move(inboundTransport));
    return std::make_unique<Channel>(identifier_, std::move(inboundFacade), std::move(pendingOutboundFacade_),
                                     std::move(inboundFactory), std::move(outboundFactory));
}

}  // namespace Qelt::Senvara::MessagingSystem
