/*
 * Chooses the ZeroMQ socket type for each transport layer, then builds client, server and
 * monitored sockets on the shared context. Each build checks the layer first. It then creates the
 * socket with its own interrupt sockets on a fresh inproc URI. For monitored kinds it sets up the
 * monitor on another fresh inproc URI, and only after that does it connect or bind. Bound TCP
 * addresses are turned into the form peers connect to.
 */
#include "messaging/transport/ZmqSocketBuilder.h"

#include <utility>

#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

using Abi::TransportLayer;

// [[noreturn]] lets clientSocketType end in its default branch without returning a value.
[[noreturn]] void throwUnknownLayer() {
    throw Abi::TransportError("Unknown transport layer type");
}

// REQ for the client end of request/reply, PAIR for the pair layers.
zmq::socket_type clientSocketType(TransportLayer layer) {
    // TCP maps to PAIR just as PAIR does; any other layer except REQ_REP throws.
    switch (layer) {
        case TransportLayer::REQ_REP:
            return zmq::socket_type::req;
        case TransportLayer::TCP:
        case TransportLayer::PAIR:
            return zmq::socket_type::pair;
        default:
            throwUnknownLayer();
    }
}

zmq::socket_type serverSocketType(TransportLayer layer) {
    // REQ_REP gets REP on the server end. Every other layer defers to the client mapping, so TCP
    // and PAIR servers are PAIR sockets and unknown layers throw there.
    return layer == TransportLayer::REQ_REP ? zmq::socket_type::rep : clientSocketType(layer);
}

// The port finder serves request/reply and TCP only.
zmq::socket_type portFinderSocketType(TransportLayer layer) {
    // PAIR is refused here even though serverSocketType maps it, so port-searching builds accept
    // REQ_REP and TCP only.
    if (layer != TransportLayer::REQ_REP && layer != TransportLayer::TCP) {
        throwUnknownLayer();
    }
    return serverSocketType(layer);
}

void requireMonitoredLayer(TransportLayer layer) {
    // Monitored sockets are built only for TCP, and their type is then fixed to PAIR. The
    // monitored sockets also refuse non-TCP addresses with std::invalid_argument.
    if (layer != TransportLayer::TCP) {
        throwUnknownLayer();
    }
}

}  // namespace

ZmqSocketBuilder::ZmqSocketBuilder(std::shared_ptr<Abi::BaseNerimContext> context) : context_(std::move(context)) {}

std::unique_ptr<ZmqClientSocket> ZmqSocketBuilder::buildClientSocket(TransportLayer layer, const Uri& uri) {
    const zmq::socket_type type = clientSocketType(layer);
    auto socket = std::make_unique<ZmqClientSocket>(type, makeInterruptSockets(), context_);
    socket->connect(uri);
    return socket;
}

std::unique_ptr<ZmqMonitoredClientSocket> ZmqSocketBuilder::buildMonitoredClientSocket(TransportLayer layer,
                                                                                       const Uri& uri) {
    requireMonitoredLayer(layer);
    auto socket = std::make_unique<ZmqMonitoredClientSocket>(zmq::socket_type::pair, makeInterruptSockets(), context_);
    // initMonitor comes before connect, so the monitor is in place when the connection's first
    // events arrive.
    socket->initMonitor(createUniqueInprocUri());
    socket->connect(uri);
    return socket;
}

std::pair<Uri, std::unique_ptr<ZmqServerSocket>> ZmqSocketBuilder::buildServerSocket(TransportLayer layer,
                                                                                     const Uri& bindUri) {
    const zmq::socket_type type = serverSocketType(layer);
    auto socket = std::make_unique<ZmqServerSocket>(type, makeInterruptSockets(), context_);
    socket->bind(bindUri);
    return {toConnectUri(bindUri), std::move(socket)};
}

std::pair<Uri, std::unique_ptr<ZmqServerSocket>> ZmqSocketBuilder::buildServerSocket(TransportLayer layer,
                                                                                     PortFinder& portFinder) {
    const zmq::socket_type type = portFinderSocketType(layer);
    auto socket = std::make_unique<ZmqServerSocket>(type, makeInterruptSockets(), context_);
    // Here the port finder chooses and binds the port, and its result, not a requested URI, gives
    // the connect URI.
    const NetworkUri bound = portFinder.bindToOpenPort(*socket);
    return {toConnectUri(bound), std::move(socket)};
}

std::pair<Uri, std::unique_ptr<ZmqMonitoredServerSocket>> ZmqSocketBuilder::buildMonitoredServerSocket(
    TransportLayer layer, const Uri& bindUri) {
    requireMonitoredLayer(layer);
    auto socket = std::make_unique<ZmqMonitoredServerSocket>(zmq::socket_type::pair, makeInterruptSockets(), context_);
    // As with the client, the monitor is set up before bind, so the first accept is recorded.
    socket->initMonitor(createUniqueInprocUri());
    socket->bind(bindUri);
    return {toConnectUri(bindUri), std::move(socket)};
}

std::pair<Uri, std::unique_ptr<ZmqMonitoredServerSocket>> ZmqSocketBuilder::buildMonitoredServerSocket(
    TransportLayer layer, PortFinder& portFinder) {
    requireMonitoredLayer(layer);
    auto socket = std::make_unique<ZmqMonitoredServerSocket>(zmq::socket_type::pair, makeInterruptSockets(), context_);
    socket->initMonitor(createUniqueInprocUri());
    const NetworkUri bound = portFinder.bindToOpenPort(*socket);
    return {toConnectUri(bound), std::move(socket)};
}

Uri ZmqSocketBuilder::createUniqueInprocUri() {
    // A fresh UUID on each call keeps the inproc names of interrupt and monitor endpoints distinct
    // among sockets sharing a context.
    return Uri(TransportProtocolHelper::Type::INPROC, Utils::createUuid()->toString());
}

Uri ZmqSocketBuilder::toConnectUri(const Uri& boundUri) {
    // Non-TCP URIs such as inproc are returned unchanged, because peers reach them by the same
    // name.
    if (boundUri.getTransportProtocol() != TransportProtocolHelper::Type::TCP) {
        return boundUri;
    }
    return NetworkUri(TransportProtocolHelper::Type::TCP, localHost, static_cast<std::uint16_t>(boundUri.getPort()));
}

std::unique_ptr<ZmqInterruptSockets> ZmqSocketBuilder::makeInterruptSockets() const {
    return std::make_unique<ZmqInterruptSockets>(createUniqueInprocUri(), context_);
}

}  // namespace Qelt::Senvara::MessagingSystem
