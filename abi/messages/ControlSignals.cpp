/*
 * Builds and compares the session-handshake messages, and compares module control signals. Each
 * create function starts from a default message and sets only the signal and the fields its
 * handshake step carries. Every other string and the version list therefore stay empty, and
 * endpointAbiVersion keeps the current ABI version. The factories return owning pointers, leaving
 * the caller to send or store the message.
 */
#include "abi/messages/ControlSignals.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

// Leaves every field at its declared default: UNKNOWN signal, empty strings and list, and the
// current ABI version.
SessionControlSignal::SessionControlSignal() = default;

SessionControlSignal::SessionControlSignal(SessionControlSignalType signal, const std::string& endpointUuid,
                                           const std::string& endpointInUri,
                                           const std::string& endpointOutUri,
                                           const std::string& connectionName, const std::string& connectionId,
                                           std::vector<std::uint16_t> handshakeVersions,
                                           std::string reasonForRejection)
    : signal(signal),
      endpointUuid(endpointUuid),
      connectionName(connectionName),
      connectionId(connectionId),
      endpointInUri(endpointInUri),
      endpointOutUri(endpointOutUri),
      reasonForRejection(std::move(reasonForRejection)),
      handshakeVersions(std::move(handshakeVersions)) {}

std::unique_ptr<SessionControlSignal> SessionControlSignal::createConnect(
    const std::string& connectionName, std::vector<std::uint16_t> handshakeVersions) {
    // No connection id is set; a CONNECT carries only the client's name and the handshake version
    // list.
    auto message = std::make_unique<SessionControlSignal>();
    message->signal = SessionControlSignalType::CONNECT;
    message->connectionName = connectionName;
    message->handshakeVersions = std::move(handshakeVersions);
    return message;
}

std::unique_ptr<SessionControlSignal> SessionControlSignal::createAccept(const std::string& endpointUuid,
                                                                         const std::string& endpointInUri,
                                                                         const std::string& endpointOutUri,
                                                                         const std::string& connectionId) {
    // connectionName stays empty here; the connection is named only through connectionId.
    auto message = std::make_unique<SessionControlSignal>();
    message->signal = SessionControlSignalType::ACCEPT;
    message->endpointUuid = endpointUuid;
    message->endpointInUri = endpointInUri;
    message->endpointOutUri = endpointOutUri;
    message->connectionId = connectionId;
    return message;
}

std::unique_ptr<SessionControlSignal> SessionControlSignal::createClientReady(
    const std::string& endpointUuid) {
    auto message = std::make_unique<SessionControlSignal>();
    message->signal = SessionControlSignalType::CLIENT_READY;
    message->endpointUuid = endpointUuid;
    return message;
}

std::unique_ptr<SessionControlSignal> SessionControlSignal::createFinalize() {
    // Carries nothing but the signal itself.
    auto message = std::make_unique<SessionControlSignal>();
    message->signal = SessionControlSignalType::FINALIZE;
    return message;
}

std::unique_ptr<SessionControlSignal> SessionControlSignal::createReject(std::string reason) {
    auto message = std::make_unique<SessionControlSignal>();
    message->signal = SessionControlSignalType::REJECT;
    // An empty reason is accepted as is.
    message->reasonForRejection = std::move(reason);
    return message;
}

bool SessionControlSignal::operator==(const SessionControlSignal& other) const {
    // Handshake versions compare as whole vectors, so the same versions in another order are
    // unequal.
    return signal == other.signal && endpointUuid == other.endpointUuid &&
           endpointInUri == other.endpointInUri && endpointOutUri == other.endpointOutUri &&
           connectionName == other.connectionName && connectionId == other.connectionId &&
           handshakeVersions == other.handshakeVersions && reasonForRejection == other.reasonForRejection &&
           endpointAbiVersion == other.endpointAbiVersion;
}

std::ostream& operator<<(std::ostream& out, const SessionControlSignal& signal) {
    // Built once; values without an entry fall back to the UNKNOWN text, which is the same text
    // UNKNOWN itself has.
    static const ValueTexts<SessionControlSignalType> names{
        {{SessionControlSignalType::UNKNOWN, "SessionControlSignalType::UNKNOWN"},
         {SessionControlSignalType::CONNECT, "SessionControlSignalType::CONNECT"},
         {SessionControlSignalType::ACCEPT, "SessionControlSignalType::ACCEPT"},
         {SessionControlSignalType::REJECT, "SessionControlSignalType::REJECT"},
         {SessionControlSignalType::CLIENT_READY, "SessionControlSignalType::CLIENT_READY"},
         {SessionControlSignalType::FINALIZE, "SessionControlSignalType::FINALIZE"}},
        "SessionControlSignalType::UNKNOWN"};
    return out << names(signal.signal);
}

bool ModuleControlSignal::operator==(const ModuleControlSignal& other) const {
    // Unlike SessionControlSignal, this compares the header through GenericMessage::operator==
    // before the signal value.
    return GenericMessage::operator==(other) && signal_ == other.signal_;
}

}  // namespace Qelt::Senvara::Abi
