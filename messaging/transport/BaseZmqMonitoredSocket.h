#pragma once

#include <cstdint>
#include <memory>

#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/ZmqMonitor.h"

namespace Qelt::Senvara::MessagingSystem {

// A socket that watches itself through a ZmqMonitor and counts as disconnected for good from the first
// closed, disconnected or monitor-stopped event on. Only PAIR sockets can be monitored.
class BaseZmqMonitoredSocket : public virtual BaseZmqSocket {
public:
    static constexpr std::uint16_t disconnectEvents =
        ZmqMonitor::closedEvent | ZmqMonitor::disconnectedEvent | ZmqMonitor::monitorStoppedEvent;

    ~BaseZmqMonitoredSocket() override;

    // Sets the monitor up at an inproc location; called before connect or bind. std::logic_error when
    // the monitor already runs.
    void initMonitor(const Uri& location);

protected:
    // Makes the monitor on the context; requires a PAIR socket (std::invalid_argument otherwise). The
    // most-derived class constructs the shared BaseZmqSocket first.
    explicit BaseZmqMonitoredSocket(const std::shared_ptr<Abi::BaseNerimContext>& context);

    virtual void setupMonitor(const Uri& location) = 0;
    virtual std::uint16_t getDisconnectEvents() { return disconnectEvents; }
    // Called under the socket's lock by the receive that read the loss of the peer, after which the
    // socket counts as disconnected for good. Does nothing here.
    virtual void stopAfterLostPeer() {}

    // Takes a queued frame as the base does; otherwise polls the monitor beside the socket and its
    // wake-ups, and reads the monitor only when no frame is ready, so that the frames the peer sent
    // before it went are all delivered before its loss is reported.
    std::unique_ptr<zmq::message_t> recvMsg(int timeout) override;
    bool isSocketConnected() override;
    // Stops the monitor and closes its socket, then closes the ZeroMQ socket; every step runs also after
    // one failed, and the first failure is rethrown after them. The monitor object stays until the
    // socket is destroyed, so a connected test on another thread never meets a freed monitor.
    void closeSocket() override;

    ZmqMonitor& getMonitor() { return *monitor_; }

private:
    std::unique_ptr<ZmqMonitor> monitor_;
};

}  // namespace Qelt::Senvara::MessagingSystem
