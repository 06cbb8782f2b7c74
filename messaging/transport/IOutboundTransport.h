#pragma once

#include "abi/messages/IMessage.h"

namespace Qelt::Senvara::Abi {

// Where a channel's outbound facade hands its framed messages to.
class IOutboundTransport {
public:
    virtual ~IOutboundTransport() = default;

    // Sends the message's frame, or drops it (with an error log) when not connected. True when the whole
    // frame was handed to ZeroMQ; false when it was dropped.
    virtual bool enqueueMessage(const IMessage& message) = 0;
    virtual bool isConnected() = 0;
    // Stops for good: later frames are dropped as when not connected. Never throws.
    virtual void close() {}
};

}  // namespace Qelt::Senvara::Abi
