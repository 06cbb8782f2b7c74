#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "abi/messages/IMessage.h"
#include "abi/messages/MessageTypes.h"
#include "abi/messages/SemanticVersion.h"
#include "abi/messages/Subscriptions.h"
#include "senvara/SharedMessageBuffer.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara {

namespace MessagingSystem {
class Channel;
}

// The ABI version of a legacy runtime: the connection sends it only what it supports and answers the
// client's subscriptions itself.
inline constexpr semver::version legacyAbiVersion{1, 0, 0};

// The client's connection to the local runtime service. Constructing it connects: session handshake,
// data channel, wait for READY. Destroying it sends STOP on the data channel.
class NerimConnection {
public:
    // What became of a message given to send.
    enum class SendResult : std::uint8_t {
        SENT,           // the whole frame was handed to ZeroMQ
        NOT_SUPPORTED,  // a legacy runtime does not know the type; nothing was sent
        NOT_SENT        // the runtime did not take the frame within its type's time-out; it was dropped
    };

    // Connects to the runtime's session port on localhost; a port of 0 or less means the configured
    // one. Throws what the handshake or the wait for READY throws (HandshakeError, ProtocolError,
    // TransportError, ...).
    explicit NerimConnection(const std::string& clientName, int port = 0);
    // Adopts an already connected data channel; sends and waits for nothing. Throws ProtocolError on
    // a null channel.
    NerimConnection(std::unique_ptr<MessagingSystem::Channel> channel, const semver::version& abiVersion);
    NerimConnection(const NerimConnection&) = delete;
    NerimConnection& operator=(const NerimConnection&) = delete;
    // Sends STOP; a STOP that cannot be sent is logged, never thrown.
    virtual ~NerimConnection();

    // Sends a DataVaultAction, ModuleControlSignal or SubscriptionList. A frame that was dropped is
    // logged at WARN. A null message throws SerializationError.
    template <typename T>
    SendResult send(std::shared_ptr<T> message);

    // Waits at most timeoutMs (-1: no limit) for the next frame; null when none arrived or the wait
    // was woken. Frames that the connection made itself are served as soon as the channel is idle.
    std::shared_ptr<const Abi::IMessage> receive(int timeoutMs);
    std::shared_ptr<const Abi::IMessage> receive();

    // The typed message in a received frame (null for a null frame); throws when the frame does not
    // decode as T. Instantiated for the message classes that the client delivers.
    template <typename T>
    std::shared_ptr<T> convert(std::shared_ptr<const Abi::IMessage> message) const;

    // Wakes a receive blocked on the data channel.
    void interruptRecv();

    Abi::ConnectionIdentifier getConnectionIdentifier() const;
    const semver::version& getAbiVersion() const { return abiVersion_; }
    bool isLegacyRuntime() const;
    bool isMessageTypeSupported(Abi::MessageType type) const;

    Abi::SubscriptionResultList makeLegacySubscriptionResults(const Abi::SubscriptionList& list) const;
    // Sends the approved part of the list and buffers the local results; false when the runtime did
    // not take the frame (the results are buffered all the same).
    bool sendLegacySubscriptions(const Abi::SubscriptionList& list);

private:
    void waitForReady();

    std::unique_ptr<MessagingSystem::Channel> channel_;
    semver::version abiVersion_{0, 0, 0};
    SharedMessageBuffer buffer_;
};

// The data channel and the runtime's ABI version that a finished handshake yields.
struct channelAndAbiVersion {
    std::unique_ptr<MessagingSystem::Channel> channel;
    semver::version abiVersion{0, 0, 0};
};

// The runtime's session port from the configuration (13352 when it holds none).
std::uint16_t getDefaultSessionPort();

// Builds the session channel to localhost at the port (0 or less: the configured one) and runs the
// handshake over it.
channelAndAbiVersion connectToRuntime(const std::string& clientName, int port);

}  // namespace Qelt::Senvara
