#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "abi/messages/ControlSignals.h"
#include "abi/messages/IMessage.h"
#include "abi/messages/SemanticVersion.h"

namespace Qelt::Senvara {

namespace Abi {
class BaseNerimContext;
}
namespace MessagingSystem {
class Channel;
}

// The handshake protocol versions this client speaks.
extern const std::vector<std::uint16_t> supportedHandshakeVersions;

// Reasons a runtime gives in a REJECT; only the first is told apart.
inline constexpr char incompatibleHandshakeVersionsReason[] = "Incompatible handshake versions";
inline constexpr char postHandshakeActionFailedReason[] = "Post handshake action execution failed";
inline constexpr char preconditionsNotMetReason[] = "Preconditions not met to execute action";

// Every receive of the handshake waits this long for the runtime's reply.
inline constexpr int handshakeReceiveTimeoutMs = 5000;

// The client side of the session handshake: CONNECT, ACCEPT, CLIENT_READY, FINALIZE.
class IClientHandshaker {
public:
    // The received frame (null when nothing arrived) and the channel it came from.
    virtual void handleMessage(std::shared_ptr<const Abi::IMessage> message,
                               MessagingSystem::Channel& channel) = 0;
    virtual void handleSignal(std::shared_ptr<Abi::SessionControlSignal> signal) = 0;
    virtual std::shared_ptr<Abi::SessionControlSignal> getNextMessage() = 0;
    virtual bool isComplete() = 0;
    virtual bool isChannelBuilt() = 0;
    // The built data channel, handed over once.
    virtual std::unique_ptr<MessagingSystem::Channel> getBuiltChannel() = 0;
    virtual int getTimeout() = 0;
    virtual semver::version getAbiVersion() = 0;

protected:
    // Owned by value by the connect routine, never deleted through the interface.
    ~IClientHandshaker() = default;
};

class ClientConnectionHandshaker : public IClientHandshaker {
public:
    enum State : std::int32_t { WAIT_FOR_ACCEPTED = 0, WAIT_FOR_FINALIZE = 1, HANDSHAKE_COMPLETE = 2 };

    ClientConnectionHandshaker(const std::string& clientName, std::shared_ptr<Abi::BaseNerimContext> context);
    ClientConnectionHandshaker(const ClientConnectionHandshaker&) = delete;
    ClientConnectionHandshaker& operator=(const ClientConnectionHandshaker&) = delete;
    ~ClientConnectionHandshaker();

    void handleMessage(std::shared_ptr<const Abi::IMessage> message,
                       MessagingSystem::Channel& channel) override;
    void handleSignal(std::shared_ptr<Abi::SessionControlSignal> signal) override;
    std::shared_ptr<Abi::SessionControlSignal> getNextMessage() override;
    bool isComplete() override;
    bool isChannelBuilt() override;
    std::unique_ptr<MessagingSystem::Channel> getBuiltChannel() override;
    int getTimeout() override;
    semver::version getAbiVersion() override;

private:
    using Handler = std::unique_ptr<Abi::SessionControlSignal> (ClientConnectionHandshaker::*)(
        std::shared_ptr<Abi::SessionControlSignal>);

    std::unique_ptr<Abi::SessionControlSignal> WaitForAccepted_Handler(
        std::shared_ptr<Abi::SessionControlSignal> signal);
    std::unique_ptr<Abi::SessionControlSignal> WaitForFinalize_Handler(
        std::shared_ptr<Abi::SessionControlSignal> signal);
    std::unique_ptr<Abi::SessionControlSignal> HandshakeComplete_Handler(
        std::shared_ptr<Abi::SessionControlSignal> signal);

    std::int32_t state_ = WAIT_FOR_ACCEPTED;
    semver::version abiVersion_{0, 0, 0};
    std::map<int, Handler> handlers_;
    std::shared_ptr<Abi::SessionControlSignal> pendingSignal_;
    std::string clientName_;
    std::unique_ptr<MessagingSystem::Channel> dataChannel_;
    std::shared_ptr<Abi::BaseNerimContext> context_;
};

// Runs the handshake over the session channel, which it destroys before it returns; returns the data
// channel. Any error ends the handshake and propagates unchanged.
std::unique_ptr<MessagingSystem::Channel> runHandshake(
    IClientHandshaker& handshaker, std::unique_ptr<MessagingSystem::Channel> sessionChannel);

// Both versions differ from 0.0.0 and share their major number.
bool isAbiVersionCompatible(const semver::version& runtimeVersion, const semver::version& clientVersion);

}  // namespace Qelt::Senvara
