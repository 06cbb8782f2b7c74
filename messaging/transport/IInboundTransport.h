#pragma once

#include <memory>

#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// Where a channel's inbound facade gets its raw frames from.
class IInboundTransport {
public:
    virtual ~IInboundTransport() = default;

    // The next frame, or null when the time-out (milliseconds; -1 waits without limit) passed, the
    // wait was interrupted or the frame was empty. Throws NotConnectedError when not connected.
    virtual std::unique_ptr<const MessagingSystem::IIndexedRawMessage> waitForNextMessage(int timeout) = 0;
    // Wakes a waitForNextMessage that waits in another thread.
    virtual void interruptRecv() = 0;
    virtual bool isConnected() = 0;
};

}  // namespace Qelt::Senvara::Abi
