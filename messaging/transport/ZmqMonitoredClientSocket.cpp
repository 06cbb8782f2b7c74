#include "messaging/transport/ZmqMonitoredClientSocket.h"

#include <stdexcept>
#include <utility>

#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

// The virtual base is built here; the client part's own arguments for it are ignored.
ZmqMonitoredClientSocket::ZmqMonitoredClientSocket(zmq::socket_type type,
                                                   std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                                                   std::shared_ptr<Abi::BaseNerimContext> context)
    : BaseZmqSocket(type, std::move(interruptSockets), context),
      ZmqClientSocket(type, nullptr, nullptr),
      BaseZmqMonitoredSocket(context) {}

bool ZmqMonitoredClientSocket::connectSocket(const Uri& uri) {
    if (!ZmqMonitor::isMonitorable(uri)) {
        const std::string text =
            "ZmqMonitoredClientSocket.connectSocket error: " + uri.toString() + " is not a monitorable address";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
    getMonitor().resetEvents();
    return ZmqClientSocket::connectSocket(uri);
}

void ZmqMonitoredClientSocket::setupMonitor(const Uri& location) {
    getMonitor().setupMonitor(getSocket(), location, getDisconnectEvents());
}

bool ZmqMonitoredClientSocket::isSocketConnected() {
    return BaseZmqMonitoredSocket::isSocketConnected() && connected_;
}

}  // namespace Qelt::Senvara::MessagingSystem
