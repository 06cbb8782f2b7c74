/*
 * Binds a PAIR server socket to TCP addresses only, and tracks whether a peer has been accepted,
 * with the monitor watching the accepted event as well as the disconnect events. bindSocket clears
 * the accepted flag and any earlier events before binding. waitForConnectionToComplete then
 * latches the flag from an accepted event that was already recorded or is awaited.
 * isSocketConnected needs that flag, the monitored base's own check and a bound socket.
 */
#include "messaging/transport/ZmqMonitoredServerSocket.h"

#include <stdexcept>
#include <utility>

#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

// The virtual base is built here; the server part's own arguments for it are ignored.
ZmqMonitoredServerSocket::ZmqMonitoredServerSocket(zmq::socket_type type,
                                                   std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                                                   std::shared_ptr<Abi::BaseNerimContext> context)
    : BaseZmqSocket(type, std::move(interruptSockets), context),
      ZmqServerSocket(type, nullptr, nullptr),
      BaseZmqMonitoredSocket(context) {}

bool ZmqMonitoredServerSocket::waitForConnectionToComplete(int timeout) {
    // The lock from getLock is held through the whole wait, which lasts up to the time-out, or
    // without limit at -1.
    std::lock_guard<std::mutex> guard(getLock());
    if (!bound_) {
        const std::string text =
            "ZmqMonitoredServerSocket.waitForConnectionToComplete error cannot wait for connection to complete if "
            "socket has not been bound";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::logic_error(text);
    }
    // Once set, connectionComplete_ stays true until bindSocket clears it. hasEvent is asked first
    // because waitForMonitorEvent ignores events recorded before its call, so an accept that was
    // already read would otherwise be missed.
    if (!connectionComplete_) {
        connectionComplete_ = getMonitor().hasEvent(getConnectionEvent()) ||
                              getMonitor().waitForMonitorEvent(getConnectionEvent(), timeout);
    }
    return connectionComplete_;
}

bool ZmqMonitoredServerSocket::bindSocket(const Uri& uri) {
    if (!ZmqMonitor::isMonitorable(uri)) {
        const std::string text =
            "ZmqMonitoredServerSocket.bindSocket error: " + uri.toString() + " is not a monitorable address";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
    // Cleared before resetEvents, so the new bind starts unconnected and an accept seen on an
    // earlier endpoint cannot count for this one.
    connectionComplete_ = false;
    getMonitor().resetEvents();
    return ZmqServerSocket::bindSocket(uri);
}

void ZmqMonitoredServerSocket::setupMonitor(const Uri& location) {
    // The accepted event is added to the mask so that the monitor records accepts along with
    // disconnects.
    getMonitor().setupMonitor(getSocket(), location, getDisconnectEvents() | getConnectionEvent());
}

bool ZmqMonitoredServerSocket::isSocketConnected() {
    return connectionComplete_ && BaseZmqMonitoredSocket::isSocketConnected() && bound_;
}

}  // namespace Qelt::Senvara::MessagingSystem
