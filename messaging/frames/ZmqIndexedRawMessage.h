#pragma once

#include <memory>

#include <zmq.hpp>

#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::MessagingSystem {

// A frame over a received ZeroMQ message. The views point straight into the message's data, so
// no byte is copied before the parser; the message is held on the heap and never moves.
class ZmqIndexedRawMessage final : public IIndexedRawMessage {
public:
    // Takes the message over and checks the frame; a null or malformed message throws
    // SerializationError and the message is released.
    explicit ZmqIndexedRawMessage(std::unique_ptr<zmq::message_t> message);

    DataView getMessage() const override { return views_.message; }
    DataView getHeader() const override { return views_.header; }
    DataView getPayload() const override { return views_.payload; }

private:
    std::unique_ptr<zmq::message_t> message_;
    RawMessageUtilities::MessageDataViews views_;
};

}  // namespace Qelt::Senvara::MessagingSystem
