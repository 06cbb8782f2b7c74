/*
 * Wraps a received ZeroMQ message as a frame. A null message is rejected, and the header and
 * payload views are parsed directly over the message's own bytes.
 */
#include "messaging/frames/ZmqIndexedRawMessage.h"

#include <utility>

#include "support/errors/Errors.h"

namespace Qelt::Senvara::MessagingSystem {

ZmqIndexedRawMessage::ZmqIndexedRawMessage(std::unique_ptr<zmq::message_t> message)
    : message_(std::move(message)) {
    if (!message_) {
        throw Abi::SerializationError("Cannot serialize null message");
    }
    // Parsing runs after message_ holds the message, so the views point into memory this object
    // owns.
    views_ = RawMessageUtilities::parseDataViews(
        DataView(static_cast<unsigned char*>(message_->data()), message_->size()));
}

}  // namespace Qelt::Senvara::MessagingSystem
