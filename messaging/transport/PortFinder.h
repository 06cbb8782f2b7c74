#pragma once

#include <cstdint>
#include <string>

#include "messaging/transport/Uri.h"

namespace Qelt::Senvara::MessagingSystem {

class ZmqServerSocket;
class ZmqMonitoredServerSocket;

// Binds a server socket to the first free TCP port of a range, trying at most a given number of
// candidates. The position survives between binds, so successive sockets get successive ports.
class PortFinder {
public:
    // std::invalid_argument "Max port must be greater than min port" or
    // "Max attempts must be greater than 0".
    PortFinder(std::uint16_t minPort, std::uint16_t maxPort, std::uint16_t maxAttempts,
               const std::string& bindAddress, const std::string& connectAddress);
    // Binds on "*", hands out "localhost".
    PortFinder(std::uint16_t minPort, std::uint16_t maxPort, std::uint16_t maxAttempts);
    // One attempt per port of the range, counted in 16 bits (so the whole range 0..65535 gives 0).
    PortFinder(std::uint16_t minPort, std::uint16_t maxPort);

    void setBindAddress(const std::string& address) { bindAddress_ = address; }
    void setConnectAddress(const std::string& address) { connectAddress_ = address; }

    // The current candidate; the next one follows it, wrapping from the maximum to the minimum.
    std::uint16_t nextPort();

    // The connect URI of the port the socket was bound to. TransportError "Unable to find open port in
    // range of (min, max) on n attempts" when every attempt failed; the URI's std::invalid_argument for
    // a candidate it refuses (port 0) ends the search at once.
    NetworkUri bindToOpenPort(ZmqServerSocket& socket);
    NetworkUri bindToOpenPort(ZmqMonitoredServerSocket& socket);

private:
    std::string bindAddress_;
    std::string connectAddress_;
    std::uint16_t minPort_;
    std::uint16_t maxPort_;
    std::uint16_t maxAttempts_;
    std::uint16_t nextPort_;
};

}  // namespace Qelt::Senvara::MessagingSystem
