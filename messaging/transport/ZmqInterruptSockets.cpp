/*
 * Builds an inproc pair in the shared context, with the send end bound and the receive end
 * connected at one address, and moves one-byte wake-ups across it. pendingWakeUps_ goes up before
 * each send, and down when a send fails or a receive takes a message, so the receiving thread can
 * skip the pair while it is zero. Sends and receives take separate locks, so a sender does not
 * wait for the receiving thread's lock.
 */
#include "messaging/transport/ZmqInterruptSockets.h"

#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

constexpr std::size_t interruptMessageSize = 1;

[[noreturn]] void failWith(const std::string& text) {
    SENVARA_LOG_ERROR(abiLogModule, text);
    throw Abi::TransportError(text);
}

}  // namespace

// Both sockets are made in the member initialisers, before the protocol check. A non-inproc uri
// throws, and the members already built are destroyed with the unfinished object.
ZmqInterruptSockets::ZmqInterruptSockets(const Uri& uri, std::shared_ptr<Abi::BaseNerimContext> context)
    : context_(std::move(context)),
      sendSocket_(ZmqUtils::initZmqSocket(context_, zmq::socket_type::pair)),
      recvSocket_(ZmqUtils::initZmqSocket(context_, zmq::socket_type::pair)) {
    if (uri.getTransportProtocol() != TransportProtocolHelper::Type::INPROC) {
        const std::string text =
            "Failed to set up interrupt socket at location " + uri.toString() + " transport must be inproc";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
    init(uri);
}

void ZmqInterruptSockets::init(const Uri& uri) {
    const std::string address = uri.toString();
    try {
        sendSocket_->bind(address);
        recvSocket_->connect(address);
    } catch (const zmq::error_t& error) {
        // The misspelt class name is the system's own text.
        failWith("ZmqInteruptSocket.init exception: " + ZmqUtils::formatZmqError(error) +
                 "Could not create connect sockets at address " + address);
    }
}

void ZmqInterruptSockets::sendInterruptMsg() {
    std::lock_guard<std::mutex> guard(sendLock_);
    // Counted before the send, so that a receive that could meet the message already knows of it.
    ++pendingWakeUps_;
    zmq::send_result_t sent;
    try {
        zmq::message_t message = createInterruptMsg();
        // With dontwait, a full pipe gives an empty result at once instead of blocking the calling
        // thread.
        sent = sendSocket_->send(message, zmq::send_flags::dontwait);
    } catch (const zmq::error_t& error) {
        --pendingWakeUps_;
        failWith("ZmqInterruptSocket.sendInterruptMsg exception: " + ZmqUtils::formatZmqError(error));
    }
    // An empty result means nothing was queued, so the count raised above is lowered again before
    // the error.
    if (!sent) {
        --pendingWakeUps_;
        failWith("ZmqInterruptSocket.sendInterruptMsg: failed to send interrupt msg");
    }
    if (*sent != interruptMessageSize) {
        failWith("ZmqInterruptSocket.sendInterruptMsg: failed to send interrupt msg");
    }
    SENVARA_LOG_TRACE(abiLogModule, "ZmqInterruptSocket.sendInterruptMsg : sent interrupt msg");
}

void ZmqInterruptSockets::recvInterruptMsg() {
    std::lock_guard<std::mutex> guard(recvLock_);
    zmq::recv_result_t received;
    try {
        zmq::message_t message;
        // With dontwait, an empty pair gives an empty result instead of blocking.
        received = recvSocket_->recv(message, zmq::recv_flags::dontwait);
    } catch (const zmq::error_t& error) {
        failWith("ZmqInterruptSocket.recvInterruptMsg exception: " + ZmqUtils::formatZmqError(error));
    }
    // Any message taken lowers the count, whatever its size, because each send queues exactly one
    // message.
    if (received) {
        --pendingWakeUps_;
    }
    if (received && *received == interruptMessageSize) {
        SENVARA_LOG_TRACE(abiLogModule, "ZmqInterruptSocket.recvInterruptMsg: received interrupt msg");
    } else {
        // Reached both when nothing was waiting and when a message of another size was taken.
        // Neither case throws.
        SENVARA_LOG_WARN(abiLogModule, "ZmqInterruptSocket.recvInterruptMsg: did not receive interrupt msg");
    }
}

zmq::message_t ZmqInterruptSockets::createInterruptMsg() {
    // Only the size is ever checked, never the content.
    return zmq::message_t(interruptMessageSize);
}

}  // namespace Qelt::Senvara::MessagingSystem
