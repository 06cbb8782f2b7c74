/*
 * Binds server sockets to the first free TCP port of a range, using a cursor that keeps its place
 * between calls. bindToOpenPort takes candidates from nextPort, binds each on the bind address and
 * returns a URI built on the connect address, so a listener bound on "*" is handed out as
 * "localhost". Both overloads run the same loop; a monitored socket goes in through its
 * server-socket base.
 */
#include "messaging/transport/PortFinder.h"

#include <stdexcept>

#include "messaging/transport/ZmqMonitoredServerSocket.h"
#include "messaging/transport/ZmqServerSocket.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

NetworkUri bindThroughFinder(PortFinder& finder, ZmqServerSocket& socket, const std::string& bindAddress,
                             const std::string& connectAddress, std::uint16_t maxAttempts, const std::string& failure) {
    // Each attempt uses up one candidate, so a failed search leaves the cursor maxAttempts ports
    // further on, wrapping inside the range.
    for (std::uint16_t attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::uint16_t port = finder.nextPort();
        // Outside the protection below: a candidate the URI refuses ends the search.
        const NetworkUri bindUri(TransportProtocolHelper::Type::TCP, bindAddress, port);
        try {
            socket.bind(bindUri);
            // The returned URI keeps the port that bound and differs from the bound URI only in
            // its host.
            return NetworkUri(TransportProtocolHelper::Type::TCP, connectAddress, port);
        } catch (...) {
            // Taken or not permitted: try the next candidate.
        }
    }
    throw Abi::TransportError(failure);
}

}  // namespace

PortFinder::PortFinder(std::uint16_t minPort, std::uint16_t maxPort, std::uint16_t maxAttempts,
                       const std::string& bindAddress, const std::string& connectAddress)
    : bindAddress_(bindAddress),
      connectAddress_(connectAddress),
      minPort_(minPort),
      maxPort_(maxPort),
      maxAttempts_(maxAttempts),
      nextPort_(minPort) {
    // Equal bounds pass despite the message and give a range of one port.
    if (maxPort_ < minPort_) {
        throw std::invalid_argument("Max port must be greater than min port");
    }
    if (maxAttempts_ == 0) {
        throw std::invalid_argument("Max attempts must be greater than 0");
    }
}

PortFinder::PortFinder(std::uint16_t minPort, std::uint16_t maxPort, std::uint16_t maxAttempts)
    : PortFinder(minPort, maxPort, maxAttempts, anyAddress, localHost) {}

PortFinder::PortFinder(std::uint16_t minPort, std::uint16_t maxPort)
    : PortFinder(minPort, maxPort, static_cast<std::uint16_t>(maxPort - minPort + 1)) {}

std::uint16_t PortFinder::nextPort() {
    const std::uint16_t port = nextPort_;
    // Example: for the range 5000..5002 the cursor runs 5000, 5001, 5002, 5000. Comparing with >=
    // before adding one keeps port + 1 from wrapping past 65535.
    nextPort_ = port >= maxPort_ ? minPort_ : static_cast<std::uint16_t>(port + 1);
    return port;
}

NetworkUri PortFinder::bindToOpenPort(ZmqServerSocket& socket) {
    return bindThroughFinder(*this, socket, bindAddress_, connectAddress_, maxAttempts_,
                             "Unable to find open port in range of (" + std::to_string(minPort_) + ", " +
                                 std::to_string(maxPort_) + ") on " + std::to_string(maxAttempts_) + " attempts");
}

NetworkUri PortFinder::bindToOpenPort(ZmqMonitoredServerSocket& socket) {
    return bindToOpenPort(static_cast<ZmqServerSocket&>(socket));
}

}  // namespace Qelt::Senvara::MessagingSystem
