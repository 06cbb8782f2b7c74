/*
 * Copies each message's fields one by one between its class and the generated counterpart. These
 * overloads are what the generic toProto and fromProto call, and nested records and lists go back
 * through those templates. So an inner converter's behaviour, such as a throw on a bad range text,
 * reaches the outer message. On the way in, fields are assigned in the order written, so a throw
 * leaves the fields before it already replaced.
 */
#include "abi/serialization/ControlConversion.h"

#include <cstdint>
#include <string>

#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara::Abi {

namespace {

// On a failed parse this returns a fresh 0.0.0 rather than parsed, so nothing that a failed
// from_string_noexcept left in parsed is used.
semver::version abiVersionFromText(const std::string& text) {
    if (text.empty()) {
        return semver::version(1, 0, 0);
    }
    semver::version parsed(0, 0, 0);
    if (!parsed.from_string_noexcept(text)) {
        return semver::version(0, 0, 0);
    }
    return parsed;
}

}  // namespace

void toProtoOwnFields(const SessionControlSignal& from, proto_SessionControlSignal& to) {
    to.set_signal(toProtoEnum<proto_SessionControlSignal_SessionSignal>(from.signal));
    to.set_connectionname(from.connectionName);
    to.set_connectionid(from.connectionId);
    to.set_endpointuuid(from.endpointUuid);
    to.set_endpointinuri(from.endpointInUri);
    to.set_endpointouturi(from.endpointOutUri);
    to.set_reasonforrejection(from.reasonForRejection);
    // listToProto reserves and appends, so it expects a freshly made or empty repeated field; into
    // one already filled, the versions would land after the old ones.
    listToProto(from.handshakeVersions, *to.mutable_handshakeversions());
    // The version is always written as text, so a frame built here never carries the empty text
    // that reads back as 1.0.0.
    to.set_endpointabiversion(semver::to_string(from.endpointAbiVersion));
}

void fromProtoOwnFields(const proto_SessionControlSignal& from, SessionControlSignal& to) {
    to.signal = fromProtoEnum<SessionControlSignalType>(from.signal());
    to.connectionName = from.connectionname();
    to.connectionId = from.connectionid();
    to.endpointUuid = from.endpointuuid();
    to.endpointInUri = from.endpointinuri();
    to.endpointOutUri = from.endpointouturi();
    to.reasonForRejection = from.reasonforrejection();
    // listFromProto clears the list first, so the received versions replace any held before and
    // keep their order.
    listFromProto(from.handshakeversions(), to.handshakeVersions);
    to.endpointAbiVersion = abiVersionFromText(from.endpointabiversion());
}

void toProtoOwnFields(const ModuleControlSignal& from, proto_ModuleControlSignal& to) {
    to.set_signal(toProtoEnum<proto_ModuleControlSignal_ModuleSignal>(from.getSignal()));
}

void fromProtoOwnFields(const proto_ModuleControlSignal& from, ModuleControlSignal& to) {
    to.setSignal(fromProtoEnum<ModuleSignal>(from.signal()));
}

void toProtoOwnFields(const Subscription& from, proto_Subscription& to) {
    // The message type goes out as its raw underlying number through toUnderlying, not through
    // toProtoEnum, so it is not checked against a declared list on this side.
    to.set_messagetype(toUnderlying(from.getType()));
    toProto(from.getSensorInfo(), *to.mutable_sensorinfo());
    to.set_sender(from.getSender());
    to.set_versionsemantic(from.getVersionSemantic().toString());
}

void fromProtoOwnFields(const proto_Subscription& from, Subscription& to) {
    to.setType(toMessageType(from.messagetype()));
    to.setSensorInfo(fromProto<SensorInfo>(from.sensorinfo()));
    to.setSender(from.sender());
    // The range text is parsed last, after type, sensor info and sender have already been set on
    // to. So when it throws std::invalid_argument, the target is left partly overwritten.
    to.setVersionSemantic(MessageVersionSemantic(from.versionsemantic()));
}

void toProtoOwnFields(const SubscriptionList& from, proto_SubscriptionList& to) {
    listToProto(from.getSubscriptions(), *to.mutable_subscriptions());
}

void fromProtoOwnFields(const proto_SubscriptionList& from, SubscriptionList& to) {
    // getSubscriptions has to hand out the list itself for listFromProto to fill. A subscription
    // whose range throws stops the fill, leaving the list with the elements read before it plus
    // that one partly filled.
    listFromProto(from.subscriptions(), to.getSubscriptions());
}

void toProtoOwnFields(const SubscriptionResult& from, proto_SubscriptionResult& to) {
    to.set_result(toProtoEnum<proto_SubscriptionResult_SubscriptionResultType>(from.result));
    to.set_error(toProtoEnum<proto_SubscriptionResult_SubscriptionResultErrorType>(from.error));
    toProto(from.subscription, *to.mutable_subscription());
}

void fromProtoOwnFields(const proto_SubscriptionResult& from, SubscriptionResult& to) {
    to.result = fromProtoEnum<SubscriptionResultType>(from.result());
    to.error = fromProtoEnum<SubscriptionResultErrorType>(from.error());
    // result and error are set before the subscription, so a bad range text inside it throws with
    // both of them already assigned.
    fromProto(from.subscription(), to.subscription);
}

void toProtoOwnFields(const SubscriptionResultList& from, proto_SubscriptionResultList& to) {
    listToProto(from.getSubscriptionResults(), *to.mutable_subscriptionresults());
}

void fromProtoOwnFields(const proto_SubscriptionResultList& from, SubscriptionResultList& to) {
    listFromProto(from.subscriptionresults(), to.getSubscriptionResults());
}

void toProtoOwnFields(const DataVaultAction& from, proto_DataVaultAction& to) {
    to.set_action(toProtoEnum<proto_DataVaultAction_DataVaultActionType>(from.action));
}

void fromProtoOwnFields(const proto_DataVaultAction& from, DataVaultAction& to) {
    to.action = fromProtoEnum<DataVaultActionType>(from.action());
}

void toProtoOwnFields(const DataVaultResult& from, proto_DataVaultResult& to) {
    to.set_result(toProtoEnum<proto_DataVaultResult_DataVaultResultType>(from.result));
    to.set_error(toProtoEnum<proto_DataVaultResult_DataVaultResultErrorType>(from.error));
    to.set_sessionid(from.sessionId);
}

void fromProtoOwnFields(const proto_DataVaultResult& from, DataVaultResult& to) {
    to.result = fromProtoEnum<DataVaultResultType>(from.result());
    to.error = fromProtoEnum<DataVaultResultErrorType>(from.error());
    to.sessionId = from.sessionid();
}

void toProtoOwnFields(const ConnectionInfo& from, proto_ConnectionInfo& to) {
    to.set_connectiontype(toProtoEnum<proto_ConnectionInfo_ConnectionType>(from.connectionType));
    to.set_connectionid(from.connectionId);
}

void fromProtoOwnFields(const proto_ConnectionInfo& from, ConnectionInfo& to) {
    to.connectionType = fromProtoEnum<ConnectionType>(from.connectiontype());
    to.connectionId = from.connectionid();
}

void toProtoOwnFields(const ConnectionInfoQuery& from, proto_ConnectionInfoQuery& to) {
    to.set_requestedconnectioninfo(from.getRequestedConnectionInfo());
}

void fromProtoOwnFields(const proto_ConnectionInfoQuery& from, ConnectionInfoQuery& to) {
    // Empty text is skipped rather than parsed, so the query keeps whatever requested connection
    // it held before; only non-empty text reaches the ConnectionIdentifier constructor.
    if (!from.requestedconnectioninfo().empty()) {
        to.setRequestedConnectionInfo(ConnectionIdentifier(from.requestedconnectioninfo()));
    }
}

void toProtoOwnFields(const ConnectionStatusSignal& from, proto_ConnectionStatusSignal& to) {
    to.set_connectionstatus(toProtoEnum<proto_ConnectionStatusSignal_ConnectionStatus>(from.getStatus()));
    to.set_id(from.getConnectionId());
}

void fromProtoOwnFields(const proto_ConnectionStatusSignal& from, ConnectionStatusSignal& to) {
    to.setStatus(fromProtoEnum<ConnectionStatus>(from.connectionstatus()));
    to.setConnectionId(from.id());
}

void toProtoOwnFields(const ByteMessage& from, proto_ByteMessage& to) {
    to.set_id(from.id);
    to.set_message(from.message);
}

void fromProtoOwnFields(const proto_ByteMessage& from, ByteMessage& to) {
    to.id = from.id();
    to.message = from.message();
}

void toProtoOwnFields(const TestPackage& from, proto_TestPackage& to) {
    listToProto(from.collection, *to.mutable_collection());
}

void fromProtoOwnFields(const proto_TestPackage& from, TestPackage& to) {
    listFromProto(from.collection(), to.collection);
}

void toProtoOwnFields(const SubscriptionAuth& from, proto_SubscriptionAuth& to) {
    to.set_connectionid(from.connectionId);
    to.set_clientexefilepath(from.clientExeFilePath);
    to.set_clientexehash(from.clientExeHash);
    to.set_digitalcertificate(from.digitalCertificate);
    toProto(from.subscriptionList, *to.mutable_subscriptionlist());
    // The status shares the enumeration used for SubscriptionResult's result, so it crosses with
    // the same declared values and is read back as SubscriptionResultType.
    to.set_status(toProtoEnum<proto_SubscriptionResult_SubscriptionResultType>(from.status));
    to.set_type(toProtoEnum<proto_SubscriptionAuth_SubscriptionAuthType>(from.type));
}

void fromProtoOwnFields(const proto_SubscriptionAuth& from, SubscriptionAuth& to) {
    to.connectionId = from.connectionid();
    to.clientExeFilePath = from.clientexefilepath();
    to.clientExeHash = from.clientexehash();
    to.digitalCertificate = from.digitalcertificate();
    // The list is read before status and type, so a range text that throws inside it leaves those
    // two as they were, while the connection and client fields are already replaced.
    fromProto(from.subscriptionlist(), to.subscriptionList);
    to.status = fromProtoEnum<SubscriptionResultType>(from.status());
    to.type = fromProtoEnum<SubscriptionAuthType>(from.type());
}

}  // namespace Qelt::Senvara::Abi
