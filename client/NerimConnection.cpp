/*
 * Owns the client's data channel to the runtime. connectToRuntime opens a REQ_REP session channel
 * to localhost, runs the handshake and returns the data channel together with the runtime's ABI
 * version, and the main constructor then blocks until the runtime sends READY. After that, send
 * filters message types against a legacy runtime's ABI. For a legacy runtime it also answers
 * subscription lists locally, buffering a result list that receive delivers once the channel has
 * nothing. The destructor sends STOP, and the templates are instantiated at the end for the listed
 * message classes.
 */
#include "senvara/NerimConnection.h"

#include <chrono>
#include <utility>

#include "abi/messages/MessageClassList.h"
#include "client/ClientConnectionHandshaker.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/SessionChannelBuilder.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/TransportConfig.h"
#include "messaging/transport/Uri.h"
#include "support/config/ConfigValues.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara {

using Abi::MessageType;
using Abi::ProtocolError;

namespace {

// The wait for READY: a budget for frames that are not READY, and the wait of each receive.
constexpr std::chrono::milliseconds readyWaitBudget{5000};
// Each receive may wait longer than the whole budget, because the budget is checked only between
// frames.
constexpr int readyReceiveTimeoutMs = 40000;

constexpr char readyTimedOutText[] = "Timed out while waiting for a Module Signal Ready";
constexpr char readyNullText[] = "Received message is nullptr while waiting for Module Signal Ready";

// A type with no entry in the name table gets a fixed placeholder instead of failing.
std::string displayName(MessageType type) {
    const auto name = Abi::messageTypeNames().find(type);
    // The misspelling is the system's own text.
    return name == Abi::messageTypeNames().end() ? std::string("unkownType") : name->second;
}

// A control frame the runtime did not take in time is gone; the transport logs only the first loss on
// its socket, so each one is named here.
void logNotSent(MessageType type) {
    SENVARA_LOG_WARN(clientLogModule,
                     "Could not send " << displayName(type) << " to the runtime within its time-out");
}

}  // namespace

std::uint16_t getDefaultSessionPort() {
    const Core::ConfigValues config(std::wstring(), true, true);
    return config.getSessionListenPort();
}

channelAndAbiVersion connectToRuntime(const std::string& clientName, int port) {
    // Zero or a negative port selects the configured session port; createClient always passes 0.
    if (port <= 0) {
        port = getDefaultSessionPort();
    }
    const auto sessionPort = static_cast<std::uint16_t>(port);
    // A single context is shared by the session channel and, through the handshaker, by the data
    // channel it builds.
    const std::shared_ptr<Abi::BaseNerimContext> context = std::make_shared<Abi::NerimContext>();
    const MessagingSystem::NetworkUri uri(MessagingSystem::TransportProtocolHelper::Type::TCP,
                                          MessagingSystem::localHost, sessionPort);
    const Abi::TransportConfig config{1, Abi::TransportLayer::REQ_REP, Abi::SerializationLayer::PROTOBUF};
    std::unique_ptr<MessagingSystem::Channel> sessionChannel =
        MessagingSystem::SessionChannelBuilder().buildClientSessionChannel(uri, config, context);
    ClientConnectionHandshaker handshaker(clientName, context);
    channelAndAbiVersion result;
    result.channel = runHandshake(handshaker, std::move(sessionChannel));
    // Read only after runHandshake returns; if the handshake throws, no result is produced at all.
    result.abiVersion = handshaker.getAbiVersion();
    return result;
}

NerimConnection::NerimConnection(const std::string& clientName, int port) {
    channelAndAbiVersion connected = connectToRuntime(clientName, port);
    channel_ = std::move(connected.channel);
    abiVersion_ = connected.abiVersion;
    if (!channel_) {
        throw ProtocolError("Could not connect to service");
    }
    // The constructor returns only after READY, and any failure during connect or wait throws out
    // of it.
    waitForReady();
}

// Skips both the handshake and the READY wait; the caller supplies an already connected channel
// and its ABI version.
NerimConnection::NerimConnection(std::unique_ptr<MessagingSystem::Channel> channel,
                                 const semver::version& abiVersion)
    : channel_(std::move(channel)), abiVersion_(abiVersion) {
    if (!channel_) {
        throw ProtocolError("null channel provided to connection");
    }
}

NerimConnection::~NerimConnection() {
    // A destructor must not throw: a STOP that cannot be sent (the runtime is gone, the socket failed)
    // is logged and the teardown goes on.
    try {
        // send reports false when the runtime does not take the frame in time; thrown errors are
        // caught below.
        if (!channel_->send(std::make_shared<Abi::ModuleControlSignal>(Abi::ModuleSignal::STOP))) {
            logNotSent(MessageType::ModuleControlSignal);
        }
    } catch (const std::exception& error) {
        SENVARA_LOG_WARN(clientLogModule, "Could not send STOP to the runtime: " << error.what());
    } catch (...) {
        SENVARA_LOG_WARN(clientLogModule, "Could not send STOP to the runtime: unknown error");
    }
}

void NerimConnection::waitForReady() {
    // Frames that are neither READY nor REJECT are ignored and the loop continues. If such frames
    // keep arriving for more than 5 s, the check before the next receive throws. A receive that
    // gets nothing within 40 s fails at once.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (std::chrono::steady_clock::now() - start > readyWaitBudget) {
            SENVARA_LOG_WARN(clientLogModule, readyTimedOutText);
            throw ProtocolError(readyTimedOutText);
        }
        const std::shared_ptr<const Abi::IMessage> message = channel_->receive(readyReceiveTimeoutMs);
        if (!message) {
            SENVARA_LOG_WARN(clientLogModule, readyNullText);
            throw ProtocolError(readyNullText);
        }
        const MessageType type = Abi::getMessageType(*message);
        if (type == MessageType::ModuleControlSignal) {
            const auto signal = channel_->convert<Abi::ModuleControlSignal>(message);
            if (signal->getSignal() == Abi::ModuleSignal::READY) {
                return;
            }
        } else if (type == MessageType::SessionControlSignal) {
            const auto signal = channel_->convert<Abi::SessionControlSignal>(message);
            if (signal->signal == Abi::SessionControlSignalType::REJECT) {
                const std::string text = "Connection rejected with message " + signal->reasonForRejection;
                SENVARA_LOG_WARN(clientLogModule, text);
                throw ProtocolError(text);
            }
        }
    }
}

template <typename T>
NerimConnection::SendResult NerimConnection::send(std::shared_ptr<T> message) {
    // A null message is thrown as an error rather than reported through SendResult.
    if (!message) {
        throw Abi::SerializationError("Cannot send an null message");
    }
    const MessageType type = Abi::MessageTypeTraits::typeOf<T>();
    // Only a legacy runtime restricts the message types; for any other version every type passes.
    if (!isMessageTypeSupported(type)) {
        // No blank between the version and "runtime": the system's own text.
        SENVARA_LOG_WARN(clientLogModule, "Cannot send message of type " << displayName(type) << " to a "
                                                                         << legacyAbiVersion.to_string()
                                                                         << "runtime");
        return SendResult::NOT_SUPPORTED;
    }
    bool sent = false;
    // Chosen at compile time: only SubscriptionList has a legacy path, which answers subscriptions
    // locally.
    if constexpr (std::is_same_v<T, Abi::SubscriptionList>) {
        sent = isLegacyRuntime() ? sendLegacySubscriptions(*message) : channel_->send(std::move(message));
    } else {
        sent = channel_->send(std::move(message));
    }
    if (!sent) {
        logNotSent(type);
        return SendResult::NOT_SENT;
    }
    return SendResult::SENT;
}

std::shared_ptr<const Abi::IMessage> NerimConnection::receive(int timeoutMs) {
    // The channel comes first, but while a frame of our own waits, the channel is only polled: a
    // receive that gets a frame also consumes the wake-up that announced the buffered one, which would
    // otherwise wait until the channel falls silent.
    const int channelTimeoutMs = buffer_.empty() ? timeoutMs : 0;
    std::shared_ptr<const Abi::IMessage> message = channel_->receive(channelTimeoutMs);
    if (!message) {
        message = buffer_.pop();
    }
    return message;
}

std::shared_ptr<const Abi::IMessage> NerimConnection::receive() {
    // A timeout of zero makes this a plain poll of the channel and then the buffer.
    return receive(0);
}

template <typename T>
std::shared_ptr<T> NerimConnection::convert(std::shared_ptr<const Abi::IMessage> message) const {
    return channel_->convert<T>(std::move(message));
}

void NerimConnection::interruptRecv() {
    channel_->interruptRecv();
}

Abi::ConnectionIdentifier NerimConnection::getConnectionIdentifier() const {
    return channel_->getConnectionIdentifier();
}

bool NerimConnection::isLegacyRuntime() const {
    // A runtime counts as legacy only when its ABI version equals legacyAbiVersion exactly; any
    // other version is treated as current.
    return abiVersion_ == legacyAbiVersion;
}

bool NerimConnection::isMessageTypeSupported(MessageType type) const {
    return !isLegacyRuntime() || Abi::MessageTypeTraits::isTypeSupported(abiVersion_, type);
}

Abi::SubscriptionResultList NerimConnection::makeLegacySubscriptionResults(
    const Abi::SubscriptionList& list) const {
    // Subscriptions are first expanded for the legacy ABI, so each result refers to an expanded
    // entry.
    const Abi::SubscriptionList expanded = Abi::expandSubscriptionsForAbiVersion(list, legacyAbiVersion);
    const Abi::MessageVersion& legacyVersion = Abi::messageVersion1_0_0();
    Abi::SubscriptionResultList results;
    // Each expanded subscription yields exactly one result. It is rejected if its type is
    // unsupported, or if its version range does not accept the legacy message version. Otherwise
    // it is approved, pinned to that version and marked as not checked.
    for (const Abi::Subscription& subscription : expanded.getSubscriptions()) {
        Abi::SubscriptionResult result(Abi::SubscriptionResultType::UNKNOWN,
                                       Abi::SubscriptionResultErrorType::UNKNOWN_ERROR, subscription);
        if (!Abi::MessageTypeTraits::isTypeSupported(legacyAbiVersion, subscription.getType())) {
            result.result = Abi::SubscriptionResultType::REJECTED;
            result.error = Abi::SubscriptionResultErrorType::MESSAGE_NOT_SUPPORTED;
        } else if (!subscription.getVersionSemantic().satisfies(legacyVersion)) {
            result.result = Abi::SubscriptionResultType::REJECTED;
            result.error = Abi::SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR;
        } else {
            result.result = Abi::SubscriptionResultType::APPROVED;
            result.error = Abi::SubscriptionResultErrorType::LEGACY_SUBSCRIPTION_NOT_CHECKED;
            result.subscription.setVersionSemantic(Abi::MessageVersionSemantic(legacyVersion.toString()));
        }
        results.getSubscriptionResults().push_back(std::move(result));
    }
    return results;
}

bool NerimConnection::sendLegacySubscriptions(const Abi::SubscriptionList& list) {
    // The legacy runtime receives only the approved subscriptions, possibly an empty list. The
    // client receives the full result list locally, since that runtime does not answer with one.
    const Abi::SubscriptionResultList results = makeLegacySubscriptionResults(list);
    auto approved = std::make_shared<Abi::SubscriptionList>();
    for (const Abi::SubscriptionResult& result : results.getSubscriptionResults()) {
        if (result.result == Abi::SubscriptionResultType::APPROVED) {
            approved->getSubscriptions().push_back(result.subscription);
        }
    }
    const bool sent = channel_->send(std::move(approved));
    // The results are buffered whether or not the send succeeded.
    buffer_.pushMessage(results);
    // Wakes any receive blocked on the channel, so it can fall back to the buffered results
    // instead of waiting out its timeout.
    interruptRecv();
    return sent;
}

// The message classes the client sends, and those it delivers to callbacks and getters.
#define SENVARA_CONNECTION_SEND(Class) \
    template NerimConnection::SendResult NerimConnection::send<Abi::Class>(std::shared_ptr<Abi::Class>);
#define SENVARA_CONNECTION_CONVERT(Class)                                      \
    template std::shared_ptr<Abi::Class> NerimConnection::convert<Abi::Class>( \
        std::shared_ptr<const Abi::IMessage>) const;
// Only these three classes can be sent. The convert list covers the delivered classes plus
// ModuleControlSignal, which waitForReady reads.
SENVARA_CONNECTION_SEND(DataVaultAction)
SENVARA_CONNECTION_SEND(ModuleControlSignal)
SENVARA_CONNECTION_SEND(SubscriptionList)
SENVARA_CONNECTION_CONVERT(AudioFrame)
SENVARA_CONNECTION_CONVERT(CameraImage)
SENVARA_CONNECTION_CONVERT(CognitiveLoad)
SENVARA_CONNECTION_CONVERT(CognitiveLoadInputFeature)
SENVARA_CONNECTION_CONVERT(DataVaultResult)
SENVARA_CONNECTION_CONVERT(Expression)
SENVARA_CONNECTION_CONVERT(EyeTracking)
SENVARA_CONNECTION_CONVERT(FacialEMGFrame)
SENVARA_CONNECTION_CONVERT(HeartRate)
SENVARA_CONNECTION_CONVERT(HeartRateVariability)
SENVARA_CONNECTION_CONVERT(IMUFrame)
SENVARA_CONNECTION_CONVERT(ModuleControlSignal)
SENVARA_CONNECTION_CONVERT(PPGFrame)
SENVARA_CONNECTION_CONVERT(SceneColorFrame)
SENVARA_CONNECTION_CONVERT(SubscriptionResultList)
#undef SENVARA_CONNECTION_SEND
#undef SENVARA_CONNECTION_CONVERT

}  // namespace Qelt::Senvara
