/*
 * Adapts a shared BaseZmqSocket to the inbound transport interface. Each wait checks the
 * connection, receives one frame with the given time-out and wraps a non-empty frame as an indexed
 * raw message. Wake-ups and the connection state are passed straight through to the socket.
 */
#include "messaging/transport/ZmqInboundTransport.h"

#include <stdexcept>
#include <utility>

#include "messaging/frames/ZmqIndexedRawMessage.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

ZmqInboundTransport::ZmqInboundTransport(std::shared_ptr<BaseZmqSocket> socket) : socket_(std::move(socket)) {
    if (!socket_) {
        throw std::invalid_argument("ZmqInboundTransport error: socket cannot be null");
    }
}

std::unique_ptr<const IIndexedRawMessage> ZmqInboundTransport::waitForNextMessage(int timeout) {
    if (!socket_->isConnected()) {
        // The log and the exception differ in the case of "ZMQ" in the system's own texts.
        SENVARA_LOG_ERROR(abiLogModule, "Zmq Socket not connected.");
        throw Abi::NotConnectedError("ZMQ Socket not connected.");
    }
    std::unique_ptr<zmq::message_t> frame = socket_->recv(timeout);
    // A null frame, from a time-out or a wake-up, and a zero-byte frame both give null, so callers
    // cannot tell them apart.
    if (!frame || frame->size() == 0) {
        SENVARA_LOG_TRACE(abiLogModule, "ZmqInboundTransport: message was empty.");
        return nullptr;
    }
    SENVARA_LOG_TRACE(abiLogModule, "ZmqInboundTransport: read " << frame->size() << " bytes.");
    // Ownership of the received frame moves into the wrapper.
    return std::make_unique<ZmqIndexedRawMessage>(std::move(frame));
}

void ZmqInboundTransport::interruptRecv() {
    socket_->interruptRecv();
}

bool ZmqInboundTransport::isConnected() {
    return socket_->isConnected();
}

}  // namespace Qelt::Senvara::MessagingSystem
