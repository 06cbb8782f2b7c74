/*
 * Adds a ZeroMQ monitor to the base socket. The receive path polls the monitor socket beside the
 * data socket and the interrupt socket. A disconnect event read there is handed to
 * stopAfterLostPeer. isSocketConnected combines the monitor's connection state with the events it
 * has recorded. Closing stops the monitor before the data socket.
 */
#include "messaging/transport/BaseZmqMonitoredSocket.h"

#include <array>
#include <chrono>
#include <stdexcept>

#include "messaging/transport/ZmqUtils.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

BaseZmqMonitoredSocket::BaseZmqMonitoredSocket(const std::shared_ptr<Abi::BaseNerimContext>& context)
    : monitor_(std::make_unique<ZmqMonitor>(context)) {
    // getSocketType can be called here because the virtual base has already been built by the
    // most-derived class. If this throws, monitor_ releases the monitor it just made.
    if (!ZmqMonitor::isMonitorable(getSocketType())) {
        const std::string text = "BaseZmqMonitoredSocket error: Socket Type " +
                                 std::to_string(static_cast<int>(getSocketType())) + " is not monitorable";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
}

// Closing here, while the dynamic type still has the monitor, stops the monitor before the socket goes.
BaseZmqMonitoredSocket::~BaseZmqMonitoredSocket() {
    // close catches and logs its own failures, so nothing escapes this destructor.
    close();
}

void BaseZmqMonitoredSocket::initMonitor(const Uri& location) {
    // The lock is held across both the check and setupMonitor, so two threads cannot both set up a
    // monitor.
    std::lock_guard<std::mutex> guard(getLock());
    if (monitor_->isMonitorConnected()) {
        const std::string text = "BaseZmqMonitoredSocket.initMonitor failed: monitor already initialized";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::logic_error(text);
    }
    setupMonitor(location);
}

std::unique_ptr<zmq::message_t> BaseZmqMonitoredSocket::recvMsg(int timeout) {
    if (auto queued = takeQueuedFrame()) {
        return std::move(*queued);
    }
    std::array<zmq::pollitem_t, 3> items{{
        {getSocket()->handle(), 0, ZMQ_POLLIN, 0},
        {getInterruptSockets().getRecvSocket().handle(), 0, ZMQ_POLLIN, 0},
        {monitor_->getMonitorSocket().handle(), 0, ZMQ_POLLIN, 0},
    }};
    // A result of 0 means none of the three items fired within timeout.
    if (ZmqUtils::poll(items.data(), items.size(), std::chrono::milliseconds(timeout)) == 0) {
        SENVARA_LOG_TRACE(abiLogModule,
                          "BaseZmqMonitoredSocket.poll: No message received: poll timed out without receiving a message");
        return nullptr;
    }
    // Kept so that the monitor is skipped when the data socket had a frame.
    const bool frameReady = (items[0].revents & ZMQ_POLLIN) != 0;
    std::unique_ptr<zmq::message_t> frame;
    if (frameReady) {
        // value_or(nullptr) turns "nothing was queued" into null, the same value as an empty
        // frame.
        frame = receiveFrame().value_or(nullptr);
    }
    if ((items[1].revents & ZMQ_POLLIN) != 0) {
        // The interrupt is drained so that the next receive does not wake at once for the same
        // wake-up.
        getInterruptSockets().recvInterruptMsg();
        SENVARA_LOG_TRACE(abiLogModule, "BaseZmqMonitoredSocket.poll: No message received: recv interrupted");
    }
    // The peer's frames that arrived before it went are delivered first: the monitor is read only once
    // the data socket has nothing left, or the loss would refuse every later receive.
    if (!frameReady && (items[2].revents & ZMQ_POLLIN) != 0 &&
        monitor_->waitForMonitorEvent(getDisconnectEvents(), 0)) {
        // Reached only when an event among getDisconnectEvents was waiting. The zero wait keeps
        // this check from blocking the receive.
        SENVARA_LOG_WARN(abiLogModule, "BaseZmqMonitoredSocket.poll: No message received: monitor received stopped event");
        stopAfterLostPeer();
    }
    return frame;
}

bool BaseZmqMonitoredSocket::isSocketConnected() {
    // A null monitor counts as disconnected. Once any disconnect event has been recorded, the
    // socket stays disconnected even while the monitor socket is up.
    return monitor_ && monitor_->isMonitorConnected() && !monitor_->hasEvent(getDisconnectEvents());
}

void BaseZmqMonitoredSocket::closeSocket() {
    // The monitor is stopped first, so it no longer watches a socket that is about to close.
    ZmqUtils::runEveryStep({
        [this] { monitor_->close(); },
        [this] { BaseZmqSocket::closeSocket(); },
    });
}

}  // namespace Qelt::Senvara::MessagingSystem
