/*
 * Gives the connection messages their constructors, equality and printed form. The constructors
 * delegate to the default one, so the message header is set up before the fields are filled in.
 * Every operator== checks that header before the fields.
 */
#include "abi/messages/ConnectionMessages.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

const std::string& connectionStatusName(ConnectionStatus status) {
    // Built once, on the first call; the last argument is the text used for a status with no
    // entry.
    static const ValueTexts<ConnectionStatus> names{{
                                                        {ConnectionStatus::INVALID, "INVALID"},
                                                        {ConnectionStatus::CONNECTED, "CONNECTED"},
                                                        {ConnectionStatus::DISCONNECTED, "DISCONNECTED"},
                                                    },
                                                    "INVALID"};
    return names(status);
}

ConnectionStatusSignal::ConnectionStatusSignal(ConnectionStatus status, std::string connectionId)
    : ConnectionStatusSignal() {
    status_ = status;
    connectionId_ = std::move(connectionId);
}

bool ConnectionStatusSignal::operator==(const ConnectionStatusSignal& other) const {
    return GenericMessage::operator==(other) && status_ == other.status_ &&
           connectionId_ == other.connectionId_;
}

std::ostream& operator<<(std::ostream& out, const ConnectionStatusSignal& signal) {
    TextForm form;
    // Prints, for example, "Connection: cam_1  Status: CONNECTED", with two spaces before Status.
    form << "Connection: " << signal.getConnectionId()
         << "  Status: " << connectionStatusName(signal.getStatus());
    return out << form.str();
}

ConnectionInfoQuery::ConnectionInfoQuery(ConnectionIdentifier connection) : ConnectionInfoQuery() {
    setRequestedConnectionInfo(std::move(connection));
}

void ConnectionInfoQuery::setRequestedConnectionInfo(ConnectionIdentifier connection) {
    // Only the identifier's text is kept, so two queries are equal whenever their identifiers
    // print the same, and the getter hands back that text, not an identifier.
    requestedConnectionInfo_ = connection.toString();
}

bool ConnectionInfoQuery::operator==(const ConnectionInfoQuery& other) const {
    return GenericMessage::operator==(other) && requestedConnectionInfo_ == other.requestedConnectionInfo_;
}

std::ostream& operator<<(std::ostream& out, const ConnectionInfoQuery& query) {
    // Prints the stored text as is; an unset query prints "Querying " followed by nothing.
    return out << "Querying " << query.getRequestedConnectionInfo();
}

ConnectionInfo::ConnectionInfo(ConnectionType type, const std::string& id) : ConnectionInfo() {
    connectionType = type;
    connectionId = id;
}

bool ConnectionInfo::operator==(const ConnectionInfo& other) const {
    return GenericMessage::operator==(other) && connectionType == other.connectionType &&
           connectionId == other.connectionId;
}

std::ostream& operator<<(std::ostream& out, const ConnectionInfo& info) {
    return out << "Connection info: " << info.connectionId;
}

}  // namespace Qelt::Senvara::Abi
