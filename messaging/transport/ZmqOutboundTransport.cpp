#include "messaging/transport/ZmqOutboundTransport.h"

#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

ZmqOutboundTransport::ZmqOutboundTransport(std::shared_ptr<BaseZmqSocket> socket) : socket_(std::move(socket)) {
    if (!socket_) {
        throw std::invalid_argument("ZmqOutboundTransport error: socket cannot be null");
    }
}

bool ZmqOutboundTransport::enqueueMessage(const Abi::IMessage& message) {
    if (!socket_->isConnected()) {
        SENVARA_LOG_ERROR(abiLogModule, "Not connected. Message not sent");
        return false;
    }
    return sendMessage(message);
}

bool ZmqOutboundTransport::isConnected() {
    return socket_->isConnected();
}

void ZmqOutboundTransport::close() {
    socket_->close();
}

bool ZmqOutboundTransport::sendMessage(const Abi::IMessage& message) {
    const auto bytes = message.getMessageData();
    SENVARA_LOG_TRACE(abiLogModule, "ZmqOutboundTransport: sending " << bytes.size() << "bytes.");
    // The socket logs only the first frame it cannot send; the caller learns of every one, so that a
    // control message that never left is not taken for sent.
    return socket_->send(zmq::const_buffer(bytes.data(), bytes.size()),
                         getSendPollTimeout(Abi::getMessageType(message)));
}

}  // namespace Qelt::Senvara::MessagingSystem
