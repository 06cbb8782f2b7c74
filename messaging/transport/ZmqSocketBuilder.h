#pragma once

#include <memory>
#include <utility>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/PortFinder.h"
#include "messaging/transport/Uri.h"
#include "messaging/transport/ZmqClientSocket.h"
#include "messaging/transport/ZmqMonitoredClientSocket.h"
#include "messaging/transport/ZmqMonitoredServerSocket.h"
#include "messaging/transport/ZmqServerSocket.h"

namespace Qelt::Senvara::MessagingSystem {

// Makes the sockets of a channel: the ZeroMQ type from the transport layer, a fresh interrupt pair for
// each socket, a fresh monitor endpoint for each monitored one, then connect or bind. A layer the role
// cannot serve throws TransportError "Unknown transport layer type" before any socket is made.
class ZmqSocketBuilder {
public:
    explicit ZmqSocketBuilder(std::shared_ptr<Abi::BaseNerimContext> context);
    virtual ~ZmqSocketBuilder() = default;

    std::unique_ptr<ZmqClientSocket> buildClientSocket(Abi::TransportLayer layer, const Uri& uri);
    std::unique_ptr<ZmqMonitoredClientSocket> buildMonitoredClientSocket(Abi::TransportLayer layer,
                                                                         const Uri& uri);
    // (the URI peers connect to, the bound socket)
    std::pair<Uri, std::unique_ptr<ZmqServerSocket>> buildServerSocket(Abi::TransportLayer layer,
                                                                       const Uri& bindUri);
    std::pair<Uri, std::unique_ptr<ZmqServerSocket>> buildServerSocket(Abi::TransportLayer layer,
                                                                       PortFinder& portFinder);
    std::pair<Uri, std::unique_ptr<ZmqMonitoredServerSocket>> buildMonitoredServerSocket(
        Abi::TransportLayer layer, const Uri& bindUri);
    std::pair<Uri, std::unique_ptr<ZmqMonitoredServerSocket>> buildMonitoredServerSocket(
        Abi::TransportLayer layer, PortFinder& portFinder);

    // inproc:// and a fresh UUID text.
    static Uri createUniqueInprocUri();
    // A TCP URI as peers reach it: tcp://localhost:<port>; any other URI unchanged.
    static Uri toConnectUri(const Uri& boundUri);

private:
    std::unique_ptr<ZmqInterruptSockets> makeInterruptSockets() const;

    std::shared_ptr<Abi::BaseNerimContext> context_;
};

}  // namespace Qelt::Senvara::MessagingSystem
