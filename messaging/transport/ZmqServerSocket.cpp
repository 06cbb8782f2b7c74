/*
 * Binds a socket once. bind checks and sets bound_ under the socket's lock and turns ZeroMQ errors
 * into TransportError. bindSocket is the overridable step that does the actual ZeroMQ bind.
 */
#include "messaging/transport/ZmqServerSocket.h"

#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

ZmqServerSocket::ZmqServerSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                                 std::shared_ptr<Abi::BaseNerimContext> context)
    : BaseZmqSocket(type, std::move(interruptSockets), std::move(context)) {}

bool ZmqServerSocket::bind(const Uri& uri) {
    const std::string address = uri.toString();
    std::lock_guard<std::mutex> guard(getLock());
    // This check comes before bindSocket, so a second bind never reaches ZeroMQ.
    if (bound_) {
        const std::string text = "Bind error: socket has already been bound. Did not bind to " + address;
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::logic_error(text);
    }
    try {
        if (bindSocket(uri)) {
            // bound_ is set only after bindSocket returns true. A bind that threw leaves it false,
            // so a later bind to another address is still allowed.
            bound_ = true;
            SENVARA_LOG_TRACE(abiLogModule, "Socket bound to " << address);
        }
    } catch (const zmq::error_t& error) {
        // "socket socket" is the system's own text.
        const std::string text = "Bind error: zmq error: " + ZmqUtils::formatZmqError(error) +
                                 "; Could not bind socket socket to " + address;
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw Abi::TransportError(text);
    }
    return bound_;
}

bool ZmqServerSocket::bindSocket(const Uri& uri) {
    // zmq::socket_t::bind throws zmq::error_t when it is refused, and bind turns that into
    // TransportError. Reaching the return therefore means success.
    getSocket()->bind(uri.toString());
    return true;
}

}  // namespace Qelt::Senvara::MessagingSystem
