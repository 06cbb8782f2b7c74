#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "abi/messages/IMessage.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/SessionChannelBuilder.h"
#include "messaging/transport/IInboundTransport.h"
#include "messaging/transport/IOutboundTransport.h"
#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"

namespace Qelt::Testing {

// Transports that fail on demand, for the failures that real sockets cannot be made to show: a send
// or a wake-up that throws. The test keeps the control block; the channel owns the transports.
struct TransportScript {
    std::mutex lock;  // guards every member below
    std::condition_variable changed;
    bool failSends = false;
    bool failWakeUps = false;  // the wake-up still wakes, then reports an error
    bool woken = false;
    std::vector<Senvara::Abi::MessageType> sent;

    std::vector<Senvara::Abi::MessageType> sentTypes() {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }
    void set(bool TransportScript::*flag, bool value) {
        std::lock_guard<std::mutex> guard(lock);
        this->*flag = value;
    }
};

class ScriptedInboundTransport : public Senvara::Abi::IInboundTransport {
public:
    explicit ScriptedInboundTransport(std::shared_ptr<TransportScript> script) : script_(std::move(script)) {}

    // Yields no frame: returns null once woken or after the time-out.
    std::unique_ptr<const Senvara::MessagingSystem::IIndexedRawMessage> waitForNextMessage(
        int timeout) override {
        std::unique_lock<std::mutex> guard(script_->lock);
        const auto isWoken = [this] { return script_->woken; };
        if (timeout < 0) {
            script_->changed.wait(guard, isWoken);
        } else {
            script_->changed.wait_for(guard, std::chrono::milliseconds(timeout), isWoken);
        }
        script_->woken = false;
        return nullptr;
    }
    void interruptRecv() override {
        std::lock_guard<std::mutex> guard(script_->lock);
        script_->woken = true;
        script_->changed.notify_all();
        if (script_->failWakeUps) {
            throw Senvara::Abi::TransportError("scripted wake-up failure");
        }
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
