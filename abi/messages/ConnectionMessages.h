/*
 * Declares the messages that describe the runtime's connections: a status signal, a query for one
 * connection and its answer. Each class fixes its message type and version through MessageClass
 * constants and keeps its data as plain fields or behind trivial accessors. Equality and printing
 * live in the matching source file.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "abi/messages/GenericMessage.h"
#include "support/utils/ConnectionIdentifier.h"

// Messages about the connections the runtime holds: a status change, a query and a description.
namespace Qelt::Senvara::Abi {

// Stored in one byte; INVALID is both the default and the fallback name.
enum class ConnectionStatus : std::uint8_t {
    INVALID = 0,
    CONNECTED = 1,
    DISCONNECTED = 2,
};

// "INVALID" also for any value without a name.
const std::string& connectionStatusName(ConnectionStatus status);

class ConnectionStatusSignal : public MessageClass<ConnectionStatusSignal> {
public:
    static constexpr MessageType messageType = MessageType::ConnectionStatusSignal;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    ConnectionStatusSignal() = default;
    ConnectionStatusSignal(ConnectionStatus status, std::string connectionId);

    ConnectionStatus getStatus() const { return status_; }
    void setStatus(ConnectionStatus status) { status_ = status; }
    // Returns a copy, so changing the result leaves the message untouched.
    std::string getConnectionId() const { return connectionId_; }
    void setConnectionId(std::string connectionId) { connectionId_ = std::move(connectionId); }

    bool operator==(const ConnectionStatusSignal& other) const;

private:
    // INVALID until a constructor or setStatus gives a value.
    ConnectionStatus status_ = ConnectionStatus::INVALID;
    std::string connectionId_;
};

std::ostream& operator<<(std::ostream& out, const ConnectionStatusSignal& signal);

// Asks about one connection, named by the text form of its identifier.
class ConnectionInfoQuery : public MessageClass<ConnectionInfoQuery> {
public:
    static constexpr MessageType messageType = MessageType::ConnectionInfoQuery;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    ConnectionInfoQuery() = default;
    explicit ConnectionInfoQuery(ConnectionIdentifier connection);

    // Takes the identifier by value and keeps only its text; the identifier object itself is not
    // stored.
    void setRequestedConnectionInfo(ConnectionIdentifier connection);
    std::string getRequestedConnectionInfo() const { return requestedConnectionInfo_; }

    bool operator==(const ConnectionInfoQuery& other) const;

private:
    std::string requestedConnectionInfo_;  // empty until an identifier is set
};

std::ostream& operator<<(std::ostream& out, const ConnectionInfoQuery& query);

// The kind of party behind a connection.
enum class ConnectionType : std::int32_t {
    // Zero is the value a default ConnectionInfo starts with.
    UNKNOWN = 0,
    CLIENT = 1,
    MODULE = 2,
};

class ConnectionInfo : public MessageClass<ConnectionInfo> {
public:
    static constexpr MessageType messageType = MessageType::ConnectionInfo;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    ConnectionInfo() = default;
    // The id is copied; the type is stored as given, with no check against the enumeration.
    ConnectionInfo(ConnectionType type, const std::string& id);

    bool operator==(const ConnectionInfo& other) const;

    std::string connectionId;
    ConnectionType connectionType = ConnectionType::UNKNOWN;
};

std::ostream& operator<<(std::ostream& out, const ConnectionInfo& info);

}  // namespace Qelt::Senvara::Abi
