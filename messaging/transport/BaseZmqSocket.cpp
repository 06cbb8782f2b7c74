/*
 * Implements the single-socket operations of the transport. The public send, recv and close take
 * lock_ and check closed_, then call the virtual sendMsg, pollThenSendMsg, recvMsg and
 * closeSocket, which subclasses can extend. ZeroMQ and standard exceptions raised inside those
 * calls are logged and rethrown as TransportError. A receive can end early through the interrupt
 * pair. close wakes any waiting receive before it takes the lock and closes the socket.
 */
#include "messaging/transport/BaseZmqSocket.h"

#include <array>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

// Logs before throwing, so every failure reported this way leaves an error line.
[[noreturn]] void failWith(const std::string& text) {
    SENVARA_LOG_ERROR(abiLogModule, text);
    throw Abi::TransportError(text);
}

// Logs a failure of one closing step; close reports nothing to its caller.
void logCloseFailure(std::exception_ptr failure) {
    // Rethrowing the captured exception lets one helper choose the log text by the exception's
    // type.
    try {
        std::rethrow_exception(failure);
    } catch (const zmq::error_t& error) {
        SENVARA_LOG_ERROR(abiLogModule, "BaseZmqSocket.close error: " << ZmqUtils::formatZmqError(error));
    } catch (const std::exception& error) {
        SENVARA_LOG_ERROR(abiLogModule, "BaseZmqSocket.close error: " << error.what());
    } catch (...) {
        SENVARA_LOG_ERROR(abiLogModule, "BaseZmqSocket.Close error: unknown error");
    }
}

}  // namespace

BaseZmqSocket::BaseZmqSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                             std::shared_ptr<Abi::BaseNerimContext> context)
    : context_(std::move(context)),
      socket_(ZmqUtils::initZmqSocket(context_, type)),
      interruptSockets_(std::move(interruptSockets)),
      socketType_(type) {
    // This check runs after the members are built. A throw then releases the socket made in the
    // initializer list, and the context is released last.
    if (!interruptSockets_) {
        const std::string text = "BaseZmqSocket.ctor error: interrupt sockets cannot be null";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
}

BaseZmqSocket::~BaseZmqSocket() {
    try {
        close();
    } catch (...) {
        SENVARA_LOG_ERROR(abiLogModule, "Exception thrown during BaseZmqSocket.dtor");
    }
}

bool BaseZmqSocket::isConnected() {
    // closed_ is tested first, so a closed socket never calls the subclass's connection test.
    return !closed_ && isSocketConnected();
}

bool BaseZmqSocket::send(const zmq::const_buffer& bytes, int timeout) {
    // An empty buffer is refused with a warning before the lock or the connection check, even on a
    // closed socket.
    if (bytes.size() == 0) {
        SENVARA_LOG_WARN(abiLogModule, "BaseZmqSocket.send warning: tried to send an empty message");
        return false;
    }
    // The lock is held for the whole send, so a send and a receive on this socket never overlap.
    std::lock_guard<std::mutex> guard(lock_);
    if (!isConnected()) {
        failWith("BaseZmqSocket.send error: tried to send on a socket that is not connected");
    }
    try {
        // A timeout of 0 makes one attempt without waiting. A timeout of 50 first polls up to 50
        // ms for writability, then sends.
        return timeout == 0 ? sendMsg(bytes) : pollThenSendMsg(bytes, timeout);
    } catch (const zmq::error_t& error) {
        failWith("BaseZmqSocket.send error: " + ZmqUtils::formatZmqError(error));
    } catch (const std::exception& error) {
        failWith(std::string("BaseZmqSocket.send error: ") + error.what());
    }
}

bool BaseZmqSocket::send(zmq::message_t& message, int timeout) {
    // The buffer views the message's bytes without copying them.
    return send(zmq::const_buffer(message.data(), message.size()), timeout);
}

bool BaseZmqSocket::sendMsg(const zmq::const_buffer& bytes) {
    // With dontwait, a full queue yields an empty result instead of blocking.
    const zmq::send_result_t sent = socket_->send(bytes, zmq::send_flags::dontwait);
    if (sent && *sent == bytes.size()) {
        return true;
    }
    // Only the first loss is logged: a peer that stopped reading would otherwise flood the log.
    if (!sendErrorLogged_) {
        sendErrorLogged_ = true;
        if (sent) {
            SENVARA_LOG_ERROR(abiLogModule, "BaseZmqSocket.sendMsg error: failed to send entire message");
        } else {
            SENVARA_LOG_ERROR(abiLogModule, "BaseZmqSocket.sendMsg error: failed to send message");
        }
    }
    return false;
}

bool BaseZmqSocket::pollThenSendMsg(const zmq::const_buffer& bytes, int timeout) {
    std::array<zmq::pollitem_t, 1> items{{{socket_->handle(), 0, ZMQ_POLLOUT, 0}}};
    // The poll's count is ignored and only revents decides. A timed-out poll and a socket that is
    // not writable both return false.
    ZmqUtils::poll(items.data(), items.size(), std::chrono::milliseconds(timeout));
    if ((items[0].revents & ZMQ_POLLOUT) == 0) {
        SENVARA_LOG_TRACE(abiLogModule, "No Message sent. Poll timed out while waiting to send a message");
        return false;
    }
    return sendMsg(bytes);
}

std::unique_ptr<zmq::message_t> BaseZmqSocket::recv(int timeout) {
    // The same lock as send, so a receive waits for a send in progress and the reverse.
    std::lock_guard<std::mutex> guard(lock_);
    if (!isConnected()) {
        failWith("BaseZmqSocket.recv error: tried to recv on a socket that is not connected");
    }
    try {
        return recvMsg(timeout);
    } catch (const zmq::error_t& error) {
        failWith("BaseZmqSocket.recv error: " + ZmqUtils::formatZmqError(error));
    } catch (const std::exception& error) {
        failWith(std::string("BaseZmqSocket.recv error: ") + error.what());
    }
}

std::unique_ptr<zmq::message_t> BaseZmqSocket::recvMsg(int timeout) {
    if (auto queued = takeQueuedFrame()) {
        return std::move(*queued);
    }
    std::array<zmq::pollitem_t, 2> items{{
        {socket_->handle(), 0, ZMQ_POLLIN, 0},
        {interruptSockets_->getRecvSocket().handle(), 0, ZMQ_POLLIN, 0},
    }};
    // A result of 0 means the time-out passed. A timeout of -1 waits without limit.
    if (ZmqUtils::poll(items.data(), items.size(), std::chrono::milliseconds(timeout)) == 0) {
        SENVARA_LOG_TRACE(abiLogModule,
                          "BaseZmqSocket.poll: No Message received. Poll timed out while waiting for a message");
        return nullptr;
    }
    std::unique_ptr<zmq::message_t> frame;
    if ((items[0].revents & ZMQ_POLLIN) != 0) {
        frame = receiveFrame().value_or(nullptr);
    }
    if ((items[1].revents & ZMQ_POLLIN) != 0) {
        // The interrupt is drained even when a frame arrived with it, so it does not also end the
        // next receive.
        interruptSockets_->recvInterruptMsg();
    }
    return frame;
}

std::optional<std::unique_ptr<zmq::message_t>> BaseZmqSocket::receiveFrame() {
    zmq::message_t message;
    if (!socket_->recv(message, zmq::recv_flags::dontwait)) {
        return std::nullopt;
    }
    // An empty frame gives an engaged optional that holds null. This differs from std::nullopt,
    // which means nothing was queued.
    if (message.size() == 0) {
        return std::unique_ptr<zmq::message_t>();
    }
    return std::make_unique<zmq::message_t>(std::move(message));
}

std::optional<std::unique_ptr<zmq::message_t>> BaseZmqSocket::takeQueuedFrame() {
    // A pending wake-up must end this receive: the poll consumes it, beside a frame if one is ready.
    if (interruptSockets_->hasPendingWakeUp()) {
        return std::nullopt;
    }
    try {
        // receiveFrame uses dontwait, so this never blocks. A frame already queued is returned
        // without polling.
        return receiveFrame();
    } catch (const zmq::error_t&) {
        // A signal (EINTR), or a request socket that may not receive yet (EFSM): the poll path answers
        // as it always did, retrying the signal and failing as before on anything else.
        return std::nullopt;
    }
}

void BaseZmqSocket::interruptRecv() {
    // Returns without throwing, so calling this on a socket that is already closed only logs.
    if (!isConnected()) {
        SENVARA_LOG_WARN(abiLogModule, "BaseZmqSocket.interruptRecv: cannot interrupt a socket that is not connected");
        return;
    }
    interruptSockets_->sendInterruptMsg();
}

void BaseZmqSocket::close() {
    // exchange sets the flag and returns its old value in one step, so only the first of several
    // concurrent callers goes on to close.
    if (closed_.exchange(true)) {
        return;
    }
    // The wake-up has its own handler: when it fails (its queue is full) the socket must still be
    // closed, or terminating the context would wait for it forever.
    try {
        interruptSockets_->sendInterruptMsg();
    } catch (...) {
        logCloseFailure(std::current_exception());
    }
    try {
        // The lock makes close wait for any send or receive in progress. The wake-up sent above
        // ends a waiting receive, so the lock becomes free.
        std::lock_guard<std::mutex> guard(lock_);
        closeSocket();
    } catch (...) {
        logCloseFailure(std::current_exception());
    }
}

void BaseZmqSocket::closeSocket() {
    // Only the ZeroMQ socket is closed. The shared socket_ object itself stays until this object
    // is destroyed.
    socket_->close();
}

}  // namespace Qelt::Senvara::MessagingSystem
