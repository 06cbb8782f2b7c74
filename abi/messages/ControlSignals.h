#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/SemanticVersion.h"

namespace Qelt::Senvara::Abi {

// The steps of the session handshake.
enum class SessionControlSignalType : std::uint16_t {
    UNKNOWN = 0,
    CONNECT = 10,       // client: its name and handshake versions
    ACCEPT = 20,        // runtime: the data-channel endpoints and the connection identifier
    REJECT = 30,        // runtime: the reason
    CLIENT_READY = 40,  // client: the data channel is built
    FINALIZE = 50       // runtime: the handshake is over
};

// One message of the session handshake. The fields are read and written directly by the handshake
// and by serialization; nothing here checks them.
class SessionControlSignal : public MessageClass<SessionControlSignal> {
public:
    static constexpr MessageType messageType = MessageType::SessionControlSignal;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    SessionControlSignal();
    // The parameters come in another order than the fields.
    SessionControlSignal(SessionControlSignalType signal, const std::string& endpointUuid,
                         const std::string& endpointInUri, const std::string& endpointOutUri,
                         const std::string& connectionName, const std::string& connectionId,
                         std::vector<std::uint16_t> handshakeVersions, std::string reasonForRejection);

    static std::unique_ptr<SessionControlSignal> createConnect(const std::string& connectionName,
                                                               std::vector<std::uint16_t> handshakeVersions);
    static std::unique_ptr<SessionControlSignal> createAccept(const std::string& endpointUuid,
                                                              const std::string& endpointInUri,
                                                              const std::string& endpointOutUri,
                                                              const std::string& connectionId);
    static std::unique_ptr<SessionControlSignal> createClientReady(const std::string& endpointUuid);
    static std::unique_ptr<SessionControlSignal> createFinalize();
    static std::unique_ptr<SessionControlSignal> createReject(std::string reason);

    // Every field, the endpoint ABI version included; unlike other messages, neither the type nor the
    // carried version.
    bool operator==(const SessionControlSignal& other) const;

    SessionControlSignalType signal = SessionControlSignalType::UNKNOWN;
    std::string endpointUuid;
    std::string connectionName;
    std::string connectionId;  // name, "_", UUID
    std::string endpointInUri;
    std::string endpointOutUri;
    std::string reasonForRejection;
    std::vector<std::uint16_t> handshakeVersions;
    semver::version endpointAbiVersion = currentAbiVersion;  // the sender's
};

// Only the step's name; a value outside the enumeration prints as UNKNOWN.
std::ostream& operator<<(std::ostream& out, const SessionControlSignal& signal);

enum class ModuleSignal : std::uint64_t { UNKNOWN = 0, READY = 10, STOP = 20, WAKE = 30, SLEEP = 40 };

// The signal on an established data channel: READY and STOP from the runtime, STOP from the client.
class ModuleControlSignal : public MessageClass<ModuleControlSignal> {
public:
    static constexpr MessageType messageType = MessageType::ModuleControlSignal;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    ModuleControlSignal() = default;
    explicit ModuleControlSignal(ModuleSignal signal) : signal_(signal) {}

    ModuleSignal getSignal() const { return signal_; }
    void setSignal(ModuleSignal value) { signal_ = value; }

    bool operator==(const ModuleControlSignal& other) const;

private:
    ModuleSignal signal_ = ModuleSignal::UNKNOWN;
};

}  // namespace Qelt::Senvara::Abi
