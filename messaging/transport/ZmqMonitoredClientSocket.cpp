#include "messaging/transport/ZmqMonitoredClientSocket.h"

#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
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

// The loss is final, so ZeroMQ's retries would only keep the network busy, and the events they raise
// would fill the monitor's queue until the context's I/O thread blocks on it. A disconnect alone would
// not do: tearing the connection down waits for this socket to take part, which a lost socket never
// does; a closed socket is torn down by ZeroMQ itself.
void ZmqMonitoredClientSocket::stopAfterLostPeer() {
    try {
        ZmqUtils::runEveryStep({
            [this] { getMonitor().stopMonitor(); },
            [this] { BaseZmqSocket::closeSocket(); },
        });
    } catch (const zmq::error_t& error) {
        SENVARA_LOG_WARN(abiLogModule,
                         "ZmqMonitoredClientSocket.stopAfterLostPeer warning: " << ZmqUtils::formatZmqError(error));
    } catch (const std::exception& error) {
        SENVARA_LOG_WARN(abiLogModule, "ZmqMonitoredClientSocket.stopAfterLostPeer warning: " << error.what());
    }
}

}  // namespace Qelt::Senvara::MessagingSystem
