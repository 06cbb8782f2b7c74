/*
 * Holds frames the library makes for itself in a first-in, first-out queue guarded by one mutex.
 * pushMessage frames subscription results with a protobuf outbound factory, which the constructor
 * builds once, and then hands the frame to push. A framing error therefore leaves the queue
 * untouched.
 */
#include "senvara/SharedMessageBuffer.h"

#include <utility>

#include "abi/serialization/IOutboundMessageFactory.h"
#include "messaging/channel/PartBuilders.h"
#include "messaging/transport/TransportConfig.h"

namespace Qelt::Senvara {

namespace {
constexpr char bufferSenderName[] = "SharedMessageBuffer";
}

SharedMessageBuffer::SharedMessageBuffer()
    : factory_(MessagingSystem::OutboundMessageFactoryBuilder().build(Abi::SerializationLayer::PROTOBUF)) {}

SharedMessageBuffer::~SharedMessageBuffer() = default;

void SharedMessageBuffer::pushMessage(const Abi::SubscriptionResultList& results) {
    std::shared_ptr<const Abi::IMessage> framed =
        factory_->serializeMessage(results, bufferSenderName, std::string());
    push(std::move(framed));
}

void SharedMessageBuffer::push(std::shared_ptr<const Abi::IMessage> message) {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(std::move(message));
}

std::shared_ptr<const Abi::IMessage> SharedMessageBuffer::pop() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (queue_.empty()) {
        return nullptr;
    }
    // The front is moved out before pop_front destroys its slot, so no extra reference count is
    // taken on the frame.
    std::shared_ptr<const Abi::IMessage> front = std::move(queue_.front());
    queue_.pop_front();
    return front;
}

bool SharedMessageBuffer::empty() const {
    // This goes through size, so it takes the lock for its own read; its answer may be stale once
    // it returns.
    return size() == 0;
}

std::size_t SharedMessageBuffer::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return queue_.size();
}

}  // namespace Qelt::Senvara
