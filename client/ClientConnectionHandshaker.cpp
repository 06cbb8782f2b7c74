/*
 * Drives the client side of the session handshake as a small state machine. The constructor queues
 * a CONNECT signal, and runHandshake then alternates between sending the pending signal and
 * passing the reply to handleMessage, which dispatches it through a table of handlers keyed by the
 * current state. An ACCEPT in the first state builds the data channel from the endpoints it
 * carries and queues CLIENT_READY. A FINALIZE then completes the handshake, and getBuiltChannel
 * hands the channel over. Any missing, unexpected or rejecting reply is logged and thrown, which
 * ends the loop.
 */
#include "client/ClientConnectionHandshaker.h"

#include <sstream>
#include <utility>

#include "messaging/channel/Channel.h"
#include "messaging/channel/DataChannelBuilder.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/TransportConfig.h"
#include "messaging/transport/Uri.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara {

using Abi::HandshakeError;
using Abi::ProtocolError;
using Abi::SessionControlSignal;
using Abi::SessionControlSignalType;

// Sent inside CONNECT, and listed in the error log when the runtime rejects for incompatible
// handshake versions.
const std::vector<std::uint16_t> supportedHandshakeVersions{1};

namespace {

constexpr char noResponseText[] =
    "No response from Qelt Senvara Runtime. Make sure Qelt Senvara is installed and running.";
constexpr char noMessageText[] = "Did not receive a message while waiting for SESSION_CONTROL_SIGNAL";
constexpr char notSessionSignalText[] = "Received message that is not a SESSION_CONTROL_SIGNAL";
constexpr char noSignalText[] =
    "Did not receive a Session Control Signal while waiting for SESSION_CONTROL_SIGNAL";
constexpr char rejectedText[] = "Connection attempt to service was rejected";
constexpr char incompatibleAbiText[] =
    "Connected to legacy runtime with incompatible abi version. Runtime must be updated.";
constexpr char notFinalizeText[] =
    "Did not receive a Session Control Signal while waiting for SESSION_SIGNAL_FINALIZE";
constexpr char afterCompleteText[] = "Handshaker received message after the handshake was complete";
constexpr char nothingToSendText[] = "ClientHandshaker has no message to send";
constexpr char channelNotBuiltText[] = "Attempted to get channel before it was finished being built";

// Logs the text as a warning and throws Error built from the same text, so the log line and the
// exception message always agree.
template <typename Error>
[[noreturn]] void warnAndThrow(const char* text) {
    SENVARA_LOG_WARN(clientLogModule, text);
    throw Error(text);
}

}  // namespace

// pendingSignal_ starts as the CONNECT, so the first getNextMessage in runHandshake already has
// something to send.
ClientConnectionHandshaker::ClientConnectionHandshaker(const std::string& clientName,
                                                       std::shared_ptr<Abi::BaseNerimContext> context)
    : handlers_{{WAIT_FOR_ACCEPTED, &ClientConnectionHandshaker::WaitForAccepted_Handler},
                {WAIT_FOR_FINALIZE, &ClientConnectionHandshaker::WaitForFinalize_Handler},
                {HANDSHAKE_COMPLETE, &ClientConnectionHandshaker::HandshakeComplete_Handler}},
      pendingSignal_(SessionControlSignal::createConnect(clientName, supportedHandshakeVersions)),
      clientName_(clientName),
      context_(std::move(context)) {}

ClientConnectionHandshaker::~ClientConnectionHandshaker() = default;

void ClientConnectionHandshaker::handleMessage(std::shared_ptr<const Abi::IMessage> message,
                                               MessagingSystem::Channel& channel) {
    // A null message means the receive timed out. In the first state this means the runtime never
    // answered, so the error tells the user to install or start it. In later states the same
    // silence is a protocol error.
    if (!message) {
        if (state_ == WAIT_FOR_ACCEPTED) {
            warnAndThrow<HandshakeError>(noResponseText);
        }
        warnAndThrow<ProtocolError>(noMessageText);
    }
    if (Abi::getMessageType(*message) != Abi::MessageType::SessionControlSignal) {
        warnAndThrow<ProtocolError>(notSessionSignalText);
    }
    handleSignal(channel.convert<SessionControlSignal>(std::move(message)));
}

void ClientConnectionHandshaker::handleSignal(std::shared_ptr<SessionControlSignal> signal) {
    if (!signal) {
        warnAndThrow<ProtocolError>(noSignalText);
    }
    // REJECT is checked before the state lookup, so it ends the handshake in any state. Only the
    // version-mismatch reason adds an error log, e.g. "...handshake version(s): 1 ", and the
    // exception carries the runtime's reason text.
    if (signal->signal == SessionControlSignalType::REJECT) {
        SENVARA_LOG_WARN(clientLogModule, rejectedText);
        if (signal->reasonForRejection == incompatibleHandshakeVersionsReason) {
            std::ostringstream text;
            text << "Handshake version mismatch, Senvara Client API supported handshake version(s): ";
            for (const std::uint16_t version : supportedHandshakeVersions) {
                text << version << " ";
            }
            SENVARA_LOG_ERROR(clientLogModule, text.str());
        }
        throw HandshakeError(signal->reasonForRejection);
    }
    // at() throws rather than inserting if state_ ever held an unmapped value. The handler's
    // return value becomes the next signal to send, and it is null after FINALIZE.
    const Handler handler = handlers_.at(state_);
    pendingSignal_ = (this->*handler)(std::move(signal));
}

std::shared_ptr<SessionControlSignal> ClientConnectionHandshaker::getNextMessage() {
    if (!pendingSignal_) {
        warnAndThrow<ProtocolError>(nothingToSendText);
    }
    // Moving the signal out leaves pendingSignal_ null, so a second call without a handled reply
    // in between throws.
    return std::move(pendingSignal_);
}

bool ClientConnectionHandshaker::isComplete() {
    return state_ == HANDSHAKE_COMPLETE;
}

bool ClientConnectionHandshaker::isChannelBuilt() {
    // dataChannel_ already exists after ACCEPT, but it counts as built only once FINALIZE has
    // completed the handshake.
    return dataChannel_ != nullptr && isComplete();
}

std::unique_ptr<MessagingSystem::Channel> ClientConnectionHandshaker::getBuiltChannel() {
    if (!isChannelBuilt()) {
        warnAndThrow<ProtocolError>(channelNotBuiltText);
    }
    // The channel is handed over once: after the move isChannelBuilt is false, so a second call
    // throws.
    return std::move(dataChannel_);
}

int ClientConnectionHandshaker::getTimeout() {
    return handshakeReceiveTimeoutMs;
}

semver::version ClientConnectionHandshaker::getAbiVersion() {
    return abiVersion_;
}

std::unique_ptr<SessionControlSignal> ClientConnectionHandshaker::WaitForAccepted_Handler(
    std::shared_ptr<SessionControlSignal> signal) {
    if (signal->signal != SessionControlSignalType::ACCEPT) {
        warnAndThrow<ProtocolError>(rejectedText);
    }
    // The ACCEPT carries the runtime's ABI version, and its major number must match the client's
    // current ABI.
    if (!isAbiVersionCompatible(signal->endpointAbiVersion, Abi::currentAbiVersion)) {
        warnAndThrow<ProtocolError>(incompatibleAbiText);
    }
    // The data channel uses TCP, unlike the REQ_REP session channel. Its connection id and both
    // endpoint URIs come from the ACCEPT.
    const Abi::TransportConfig config{1, Abi::TransportLayer::TCP, Abi::SerializationLayer::PROTOBUF};
    MessagingSystem::DataChannelBuilder builder(Abi::ConnectionIdentifier(signal->connectionId), config,
                                                context_);
    dataChannel_ = builder.BuildClientDataChannel(MessagingSystem::Uri(signal->endpointInUri),
                                                  MessagingSystem::Uri(signal->endpointOutUri));
    // State and version change only after the channel was built. If building throws, the
    // handshaker stays in WAIT_FOR_ACCEPTED.
    state_ = WAIT_FOR_FINALIZE;
    abiVersion_ = signal->endpointAbiVersion;
    // CLIENT_READY echoes the endpoint UUID from the ACCEPT back to the runtime.
    return SessionControlSignal::createClientReady(signal->endpointUuid);
}

std::unique_ptr<SessionControlSignal> ClientConnectionHandshaker::WaitForFinalize_Handler(
    std::shared_ptr<SessionControlSignal> signal) {
    if (signal->signal != SessionControlSignalType::FINALIZE) {
        warnAndThrow<ProtocolError>(notFinalizeText);
    }
    state_ = HANDSHAKE_COMPLETE;
    // Nothing more is sent. runHandshake sees isComplete and stops before calling getNextMessage
    // again.
    return nullptr;
}

std::unique_ptr<SessionControlSignal> ClientConnectionHandshaker::HandshakeComplete_Handler(
    std::shared_ptr<SessionControlSignal> /*signal*/) {
    warnAndThrow<ProtocolError>(afterCompleteText);
}

std::unique_ptr<MessagingSystem::Channel> runHandshake(
    IClientHandshaker& handshaker, std::unique_ptr<MessagingSystem::Channel> sessionChannel) {
    // Trace: send CONNECT, receive ACCEPT (state becomes 1, CLIENT_READY queued), send
    // CLIENT_READY, receive FINALIZE (state becomes 2), loop exits. Each receive waits getTimeout
    // milliseconds.
    while (!handshaker.isComplete()) {
        sessionChannel->send(handshaker.getNextMessage());
        handshaker.handleMessage(sessionChannel->receive(handshaker.getTimeout()), *sessionChannel);
    }
    return handshaker.getBuiltChannel();
}

bool isAbiVersionCompatible(const semver::version& runtimeVersion, const semver::version& clientVersion) {
    const semver::version none(0, 0, 0);
    // For example, runtime 2.3.0 and client 2.0.5 are compatible, while 1.4.0 and 2.0.0 are not.
    // 0.0.0 on either side counts as unknown and is never compatible.
    return runtimeVersion != none && clientVersion != none && runtimeVersion.major == clientVersion.major;
}

}  // namespace Qelt::Senvara
