#pragma once

#include "messaging/transport/BaseZmqMonitoredSocket.h"
#include "messaging/transport/ZmqClientSocket.h"

namespace Qelt::Senvara::MessagingSystem {

// A PAIR client socket that notices for good when its TCP peer goes away.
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
};

}  // namespace Qelt::Senvara::MessagingSystem
