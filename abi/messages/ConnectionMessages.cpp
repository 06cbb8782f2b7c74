#include "abi/messages/ConnectionMessages.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

const std::string& connectionStatusName(ConnectionStatus status) {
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
    this->status = status;
    this->connectionId = std::move(connectionId);
}

bool ConnectionStatusSignal::operator==(const ConnectionStatusSignal& other) const {
    return GenericMessage::operator==(other) && status == other.status && connectionId == other.connectionId;
}

std::ostream& operator<<(std::ostream& out, const ConnectionStatusSignal& signal) {
    TextForm form;
    form << "Connection: " << signal.getConnectionId()
         << "  Status: " << connectionStatusName(signal.getStatus());
    return out << form.str();
}

ConnectionInfoQuery::ConnectionInfoQuery(ConnectionIdentifier connection) : ConnectionInfoQuery() {
    setRequestedConnectionInfo(std::move(connection));
}

void ConnectionInfoQuery::setRequestedConnectionInfo(ConnectionIdentifier connection) {
    requestedConnectionInfo = connection.toString();
}

bool ConnectionInfoQuery::operator==(const ConnectionInfoQuery& other) const {
    return GenericMessage::operator==(other) && requestedConnectionInfo == other.requestedConnectionInfo;
}

std::ostream& operator<<(std::ostream& out, const ConnectionInfoQuery& query) {
    return out << "Querying " << query.getRequestedConnectionInfo();
}

ConnectionInfo::ConnectionInfo(ConnectionType type, const std::string& connectionId) : ConnectionInfo() {
    connectionType = type;
    this->connectionId = connectionId;
}

bool ConnectionInfo::operator==(const ConnectionInfo& other) const {
    return GenericMessage::operator==(other) && connectionType == other.connectionType &&
           connectionId == other.connectionId;
}

std::ostream& operator<<(std::ostream& out, const ConnectionInfo& info) {
    return out << "Connection info: " << info.connectionId;
}

}  // namespace Qelt::Senvara::Abi
