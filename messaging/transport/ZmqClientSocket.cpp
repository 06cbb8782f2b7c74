/*
 * Connects a ZeroMQ socket to one endpoint at most once, under the base socket's lock, and records
 * success in connected_, which isSocketConnected reports. connectSocket is the overridable step
 * that does the connect itself and sets how long close waits for unsent frames.
 */
#include "messaging/transport/ZmqClientSocket.h"

#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

// At close, unsent frames wait at most this long.
constexpr int clientLingerMilliseconds = 1;

}  // namespace

ZmqClientSocket::ZmqClientSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                                 std::shared_ptr<Abi::BaseNerimContext> context)
    : BaseZmqSocket(type, std::move(interruptSockets), std::move(context)) {}

bool ZmqClientSocket::connect(const Uri& uri) {
    const std::string address = uri.toString();
    // The lock makes checking and setting connected_ one step, so two threads cannot both connect
    // the same socket.
    std::lock_guard<std::mutex> guard(getLock());
    if (connected_) {
        const std::string text = "Socket has already been connected. Did not connect to " + address;
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::logic_error(text);
    }
    try {
        if (connectSocket(uri)) {
            connected_ = true;
            SENVARA_LOG_TRACE(abiLogModule, "Socket connected to " << address);
        }
    } catch (const zmq::error_t& error) {
        const std::string text = "Socket connect exception: zmq error: " + ZmqUtils::formatZmqError(error) +
                                 "; Could not connect socket to : " + address;
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw Abi::TransportError(text);
    }
    // False only when an override of connectSocket returns false. The socket then stays
    // unconnected, and connect may be called again.
    return connected_;
}

bool ZmqClientSocket::connectSocket(const Uri& uri) {
    getSocket()->connect(uri.toString());
    getSocket()->set(zmq::sockopt::linger, clientLingerMilliseconds);
    return true;
}

}  // namespace Qelt::Senvara::MessagingSystem
