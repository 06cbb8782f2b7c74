#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "abi/messages/IMessage.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/SessionChannelBuilder.h"
#include "messaging/frames/ByteIndexedRawMessage.h"
#include "messaging/transport/IInboundTransport.h"
#include "messaging/transport/IOutboundTransport.h"
#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"

namespace Qelt::Testing {

using ScriptedArrival = std::function<std::unique_ptr<const Senvara::MessagingSystem::IIndexedRawMessage>()>;

// Transports that fail on demand, for the failures that real sockets cannot be made to show: a send
// or a wake-up that throws, a frame or a lost connection at the very moment of a wake-up. The test
// keeps the control block; the channel owns the transports.
struct TransportScript {
    std::mutex lock;  // guards every member below
    std::condition_variable changed;
    bool failSends = false;
    bool failWakeUps = false;  // the wake-up reports an error and wakes nothing
    bool woken = false;
    int waits = 0;    // receives that began to wait
    int wakeUps = 0;  // wake-ups that woke a receive
    // What the next woken receive yields instead of nothing: a frame, or an exception it throws.
    ScriptedArrival onWake;
    std::vector<Senvara::Abi::MessageType> sent;

    std::vector<Senvara::Abi::MessageType> sentTypes() {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }
    void set(bool TransportScript::*flag, bool value) {
        std::lock_guard<std::mutex> guard(lock);
        this->*flag = value;
    }
    void setOnWake(ScriptedArrival arrival) {
        std::lock_guard<std::mutex> guard(lock);
        onWake = std::move(arrival);
    }
    bool onWakeTaken() {
        std::lock_guard<std::mutex> guard(lock);
        return !onWake;
    }
    // Wakes the receive as the connection's own wake-up does.
    void wake() {
        std::lock_guard<std::mutex> guard(lock);
        woken = true;
        ++wakeUps;
        changed.notify_all();
    }
    // False when the counter did not reach `count` within the bound.
    bool waitUntil(int TransportScript::*counter, int count, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return this->*counter >= count; });
    }
};

// The frame the runtime would send for a message, as the inbound transport hands it on.
template <typename T>
ScriptedArrival arrivalOf(const T& message) {
    return [message] {
        const std::unique_ptr<const Senvara::Abi::IMessage> framed =
            Senvara::Abi::ProtobufOutboundMessageFactory().serializeMessage(message, "scripted", "");
        const auto bytes = framed->getMessageData();
        auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
        return std::make_unique<const Senvara::MessagingSystem::ByteIndexedRawMessage>(std::move(buffer),
                                                                                       bytes.size());
    };
}

class ScriptedInboundTransport : public Senvara::Abi::IInboundTransport {
public:
    explicit ScriptedInboundTransport(std::shared_ptr<TransportScript> script) : script_(std::move(script)) {}

    // Yields no frame unless the script holds one for the wake-up: returns once woken or after the
    // time-out.
    std::unique_ptr<const Senvara::MessagingSystem::IIndexedRawMessage> waitForNextMessage(
        int timeout) override {
        std::unique_lock<std::mutex> guard(script_->lock);
        ++script_->waits;
        script_->changed.notify_all();
        const auto isWoken = [this] { return script_->woken; };
        if (timeout < 0) {
            script_->changed.wait(guard, isWoken);
        } else {
            script_->changed.wait_for(guard, std::chrono::milliseconds(timeout), isWoken);
        }
        ScriptedArrival arrival;
        if (script_->woken) {
            script_->woken = false;
            arrival = std::move(script_->onWake);
            script_->onWake = nullptr;
            script_->changed.notify_all();
        }
        guard.unlock();
        return arrival ? arrival() : nullptr;
    }
    void interruptRecv() override {
        {
            std::lock_guard<std::mutex> guard(script_->lock);
            if (script_->failWakeUps) {
                throw Senvara::Abi::TransportError("scripted wake-up failure");
            }
        }
        script_->wake();
    }
    bool isConnected() override { return true; }

private:
    std::shared_ptr<TransportScript> script_;
};

class ScriptedOutboundTransport : public Senvara::Abi::IOutboundTransport {
public:
    explicit ScriptedOutboundTransport(std::shared_ptr<TransportScript> script)
        : script_(std::move(script)) {}

    bool enqueueMessage(const Senvara::Abi::IMessage& message) override {
        std::lock_guard<std::mutex> guard(script_->lock);
        if (script_->failSends) {
            throw Senvara::Abi::TransportError("scripted send failure");
        }
        script_->sent.push_back(Senvara::Abi::getMessageType(message));
        return true;
    }
    bool isConnected() override { return true; }

private:
    std::shared_ptr<TransportScript> script_;
};

// A data channel over the scripted transports, with real factories and facades.
inline std::unique_ptr<Senvara::MessagingSystem::Channel> makeScriptedChannel(
    const std::shared_ptr<TransportScript>& script) {
    return Senvara::MessagingSystem::SessionChannelBuilder().buildChannel(
        Senvara::Abi::ConnectionIdentifier("scripted", *Qelt::Utils::createUuid()),
        std::make_unique<ScriptedInboundTransport>(script),
        std::make_unique<ScriptedOutboundTransport>(script), Senvara::Abi::SerializationLayer::PROTOBUF);
}

}  // namespace Qelt::Testing
