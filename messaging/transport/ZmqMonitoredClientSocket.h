#pragma once

#include "messaging/transport/BaseZmqMonitoredSocket.h"
#include "messaging/transport/ZmqClientSocket.h"

namespace Qelt::Senvara::MessagingSystem {

// A PAIR client socket that notices for good when its TCP peer goes away, and from then on neither
// reconnects nor monitors.
class ZmqMonitoredClientSocket : public virtual ZmqClientSocket, public virtual BaseZmqMonitoredSocket {
public:
    ZmqMonitoredClientSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                             std::shared_ptr<Abi::BaseNerimContext> context);
    ~ZmqMonitoredClientSocket() override = default;

protected:
    // TCP only (std::invalid_argument otherwise); forgets earlier events, then connects.
    bool connectSocket(const Uri& uri) override;
    void setupMonitor(const Uri& location) override;
    bool isSocketConnected() override;
    // Stops the monitor (draining it first), then closes the ZeroMQ socket, which ends its reconnecting;
    // the socket object stays, refusing every use as a lost socket does. A failure is logged: the socket
    // is lost either way.
    void stopAfterLostPeer() override;
};

}  // namespace Qelt::Senvara::MessagingSystem
