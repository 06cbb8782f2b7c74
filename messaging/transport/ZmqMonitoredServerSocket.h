#pragma once

#include <atomic>
#include <cstdint>

#include "messaging/transport/BaseZmqMonitoredSocket.h"
#include "messaging/transport/ZmqServerSocket.h"

namespace Qelt::Senvara::MessagingSystem {

// A PAIR server socket that counts as connected once a peer was accepted and until that peer goes.
class ZmqMonitoredServerSocket : public virtual ZmqServerSocket, public virtual BaseZmqMonitoredSocket {
public:
    ZmqMonitoredServerSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                             std::shared_ptr<Abi::BaseNerimContext> context);
    ~ZmqMonitoredServerSocket() override = default;

    // True once a connection was accepted (within the time-out, if not before). std::logic_error before
    // the socket is bound.
    bool waitForConnectionToComplete(int timeout);

protected:
    virtual std::uint16_t getConnectionEvent() { return ZmqMonitor::acceptedEvent; }

    // TCP only (std::invalid_argument otherwise); forgets earlier events and connections, then binds.
    bool bindSocket(const Uri& uri) override;
    void setupMonitor(const Uri& location) override;
    bool isSocketConnected() override;

private:
    std::atomic<bool> connectionComplete_{false};
};

}  // namespace Qelt::Senvara::MessagingSystem
