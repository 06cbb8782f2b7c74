#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "abi/messages/IMessage.h"
#include "abi/messages/Subscriptions.h"

namespace Qelt::Senvara {

namespace Abi {
class IOutboundMessageFactory;
}

// First-in, first-out queue of frames that the library makes for itself (the subscription results of
// a legacy runtime). They are framed exactly like received frames, so the reader handles them alike.
class SharedMessageBuffer {
public:
    SharedMessageBuffer();
    SharedMessageBuffer(const SharedMessageBuffer&) = delete;
    SharedMessageBuffer& operator=(const SharedMessageBuffer&) = delete;
    virtual ~SharedMessageBuffer();

    // Frames the list (sender "SharedMessageBuffer", no destination) and queues it; a framing error
    // propagates and queues nothing.
    void pushMessage(const Abi::SubscriptionResultList& results);
    void push(std::shared_ptr<const Abi::IMessage> message);
    // The oldest frame, removed from the queue; null when the queue is empty.
    std::shared_ptr<const Abi::IMessage> pop();
    bool empty() const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;  // guards queue_
    std::deque<std::shared_ptr<const Abi::IMessage>> queue_;
    std::unique_ptr<Abi::IOutboundMessageFactory> factory_;
};

}  // namespace Qelt::Senvara
