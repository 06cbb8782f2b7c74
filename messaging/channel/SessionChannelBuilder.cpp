/*
 * Builds request/reply session channels, where one socket serves both directions. Each public
 * builder names the channel with a fresh UUID and asks ZmqSocketBuilder for a client or server
 * socket; the client and bind-URI server builders first check that the layer is REQ_REP.
 * buildOverSocket wraps that single socket in an outbound and an inbound transport. buildChannel
 * then adds the layer's factories and the facades, and makes the Channel. An unsupported layer
 * surfaces as TransportError, either from the REQ_REP check or from the factory builders.
 */
#include "messaging/channel/SessionChannelBuilder.h"

#include <utility>

#include "messaging/channel/PartBuilders.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

using Abi::TransportLayer;

constexpr char clientSessionName[] = "clientSession";
constexpr char serverSessionName[] = "serverSession";

// Any transport layer other than REQ_REP throws. The message carries the calling operation's name
// and the layer's numeric value, and points to DataChannelBuilder.
void requireRequestReply(const Abi::TransportConfig& config, const char* operation) {
    if (config.transportLayer != TransportLayer::REQ_REP) {
        throw Abi::TransportError(std::string("Cannot use this ") + operation + " with requested TransportLayer=" +
                                  std::to_string(static_cast<std::int32_t>(config.transportLayer)) +
                                  ". Use DataChannelBuilder instead");
    }
}

// Pairs the fixed session name with a new UUID, so channels built with the same name still get
// distinct identifiers.
Abi::ConnectionIdentifier freshIdentifier(const char* name) {
    return Abi::ConnectionIdentifier(name, *Utils::createUuid());
}

// Both directions of a session channel share its one request/reply socket.
std::unique_ptr<Channel> buildOverSocket(SessionChannelBuilder& builder, Abi::ConnectionIdentifier identifier,
                                         std::shared_ptr<BaseZmqSocket> socket, Abi::SerializationLayer layer) {
    // The outbound builder receives a copy of the shared pointer before the inbound one takes it
    // by move. Swapping these two lines would give the outbound builder an empty pointer.
    auto outboundTransport = OutboundTransportBuilder().build(socket);
    auto inboundTransport = InboundTransportBuilder().build(std::move(socket));
    return builder.buildChannel(std::move(identifier), std::move(inboundTransport), std::move(outboundTransport),
                                layer);
}

}  // namespace

std::unique_ptr<Channel> SessionChannelBuilder::buildClientSessionChannel(
    const Uri& uri, const Abi::TransportConfig& config, std::shared_ptr<Abi::BaseNerimContext> context) {
    // This check runs before any socket is made, so a wrong layer throws without having created
    // one.
    requireRequestReply(config, "buildClientSessionChannel");
    Abi::ConnectionIdentifier identifier = freshIdentifier(clientSessionName);
    std::shared_ptr<BaseZmqSocket> socket =
        ZmqSocketBuilder(std::move(context)).buildClientSocket(config.transportLayer, uri);
    return buildOverSocket(*this, std::move(identifier), std::move(socket), config.serializationLayer);
}

std::pair<Uri, std::unique_ptr<Channel>> SessionChannelBuilder::buildServerSessionChannel(
    const Uri& bindUri, const Abi::TransportConfig& config, std::shared_ptr<Abi::BaseNerimContext> context) {
    requireRequestReply(config, "buildServerSessionChannel");
    Abi::ConnectionIdentifier identifier = freshIdentifier(serverSessionName);
    // The socket builder returns the URI peers connect to, which need not equal bindUri. It goes
    // back to the caller beside the channel.
    auto [connectUri, socket] = ZmqSocketBuilder(std::move(context)).buildServerSocket(config.transportLayer, bindUri);
    return {connectUri,
            buildOverSocket(*this, std::move(identifier), std::move(socket), config.serializationLayer)};
}

std::pair<Uri, std::unique_ptr<Channel>> SessionChannelBuilder::buildServerSessionChannel(
    PortFinder& portFinder, const Abi::TransportConfig& config, std::shared_ptr<Abi::BaseNerimContext> context) {
    // The port finder chooses where to bind. The URI returned by the socket builder is the one
    // reported to the caller.
    Abi::ConnectionIdentifier identifier = freshIdentifier(serverSessionName);
    auto [connectUri, socket] =
        ZmqSocketBuilder(std::move(context)).buildServerSocket(config.transportLayer, portFinder);
    return {connectUri,
            buildOverSocket(*this, std::move(identifier), std::move(socket), config.serializationLayer)};
}

std::unique_ptr<Channel> SessionChannelBuilder::buildChannel(Abi::ConnectionIdentifier identifier,
                                                             std::unique_ptr<Abi::IInboundTransport> inboundTransport,
                                                             std::unique_ptr<Abi::IOutboundTransport> outboundTransport,
                                                             Abi::SerializationLayer layer) {
    // Both factory builders throw for the same layers, so an unsupported layer throws here, before
    // either facade exists. The transports passed in are then released with their unique_ptr
    // parameters.
    auto inboundFactory = InboundMessageFactoryBuilder().build(layer);
    auto inboundFacade = std::make_unique<Abi::InboundMessageFacade>(std::move(inboundTransport));
    auto outboundFactory = OutboundMessageFactoryBuilder().build(layer);
    auto outboundFacade = std::make_unique<Abi::OutboundMessageFacade>(std::move(outboundTransport));
    // The Channel takes over the identifier, both facades and both factories. None of these locals
    // is used after this call.
    return std::make_unique<Channel>(std::move(identifier), std::move(inboundFacade), std::move(outboundFacade),
                                     std::move(inboundFactory), std::move(outboundFactory));
}

}  // namespace Qelt::Senvara::MessagingSystem
