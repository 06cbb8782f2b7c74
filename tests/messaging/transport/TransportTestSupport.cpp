/*
 * Finds ports for the transport tests. One helper returns a loopback port that nothing listens on
 * right now. The other searches for a kernel-chosen port whose next port is also free, and keeps
 * the first port bound through the returned peer.
 */
#include "tests/messaging/transport/TransportTestSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/common/LoopbackSocket.h"

namespace Qelt::Testing {

namespace {

// True when a plain socket can bind the port on all interfaces (no listener, nothing bound).
bool isFreeOnAllInterfaces(std::uint16_t port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    // bind succeeds only when nothing holds the port on any interface. The descriptor is closed
    // straight after, so the check leaves no port taken, and the answer can go stale as soon as it
    // is returned.
    const bool free = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return free;
}

}  // namespace

std::uint16_t unusedLoopbackPort() {
    // The port is read from a temporary listener, so the port is handed out after that listener is
    // gone.
    return LoopbackSocket::listening().port();
}

std::pair<std::unique_ptr<PeerSocket>, std::uint16_t> takenPortFollowedByFreeOne(zmq::context_t& context) {
    // Gives up after 50 tries. Each peer that fails the check is destroyed at the end of its
    // iteration, which releases its port.
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto peer = std::make_unique<PeerSocket>(context, zmq::socket_type::pair);
        peer->socket().bind("tcp://*:*");
        const std::string endpoint = peer->socket().get(zmq::sockopt::last_endpoint);
        const auto port = static_cast<std::uint16_t>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1)));
        // The check port < 65535 keeps port + 1 from wrapping to 0 in the 16-bit type.
        if (port < 65535 && isFreeOnAllInterfaces(static_cast<std::uint16_t>(port + 1))) {
            return {std::move(peer), port};
        }
    }
    throw std::runtime_error("no kernel-chosen port with a free successor");
}

}  // namespace Qelt::Testing
