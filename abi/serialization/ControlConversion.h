#pragma once

#include "abi/messages/AuthTestByteMessages.h"
#include "abi/messages/ConnectionMessages.h"
#include "abi/messages/ControlSignals.h"
#include "abi/messages/DataVaultMessages.h"
#include "abi/messages/Subscriptions.h"
#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/TimestampConversion.h"

// The messages that carry no sensor data: session and module signals, subscriptions and their
// results, data-vault, connection, byte, test and authorisation messages. They have no base part.
// Every enumeration crosses through the values its schema declares; any other number becomes 0.
namespace Qelt::Senvara::Abi {

SENVARA_PROTO_COUNTERPART(Subscription, proto_Subscription)
SENVARA_PROTO_COUNTERPART(SubscriptionResult, proto_SubscriptionResult)

// Handshake versions travel widened and arrive cut to their low 16 bits. The ABI version is always
// written; on the way in an empty text reads as 1.0.0 and one that is not a version as 0.0.0.
void toProtoOwnFields(const SessionControlSignal& from, proto_SessionControlSignal& to);
void fromProtoOwnFields(const proto_SessionControlSignal& from, SessionControlSignal& to);

// The whole 64-bit signal is compared, so 4,294,967,306 travels as 0, not as 10.
void toProtoOwnFields(const ModuleControlSignal& from, proto_ModuleControlSignal& to);
void fromProtoOwnFields(const proto_ModuleControlSignal& from, ModuleControlSignal& to);

// A range text that is not a valid range throws std::invalid_argument on the way in.
void toProtoOwnFields(const Subscription& from, proto_Subscription& to);
void fromProtoOwnFields(const proto_Subscription& from, Subscription& to);
void toProtoOwnFields(const SubscriptionList& from, proto_SubscriptionList& to);
void fromProtoOwnFields(const proto_SubscriptionList& from, SubscriptionList& to);
void toProtoOwnFields(const SubscriptionResult& from, proto_SubscriptionResult& to);
void fromProtoOwnFields(const proto_SubscriptionResult& from, SubscriptionResult& to);
void toProtoOwnFields(const SubscriptionResultList& from, proto_SubscriptionResultList& to);
void fromProtoOwnFields(const proto_SubscriptionResultList& from, SubscriptionResultList& to);

void toProtoOwnFields(const DataVaultAction& from, proto_DataVaultAction& to);
void fromProtoOwnFields(const proto_DataVaultAction& from, DataVaultAction& to);
void toProtoOwnFields(const DataVaultResult& from, proto_DataVaultResult& to);
void fromProtoOwnFields(const proto_DataVaultResult& from, DataVaultResult& to);

void toProtoOwnFields(const ConnectionInfo& from, proto_ConnectionInfo& to);
void fromProtoOwnFields(const proto_ConnectionInfo& from, ConnectionInfo& to);
// A non-empty text that is not a connection identifier throws std::invalid_argument on the way in.
void toProtoOwnFields(const ConnectionInfoQuery& from, proto_ConnectionInfoQuery& to);
void fromProtoOwnFields(const proto_ConnectionInfoQuery& from, ConnectionInfoQuery& to);
void toProtoOwnFields(const ConnectionStatusSignal& from, proto_ConnectionStatusSignal& to);
void fromProtoOwnFields(const proto_ConnectionStatusSignal& from, ConnectionStatusSignal& to);

void toProtoOwnFields(const ByteMessage& from, proto_ByteMessage& to);
void fromProtoOwnFields(const proto_ByteMessage& from, ByteMessage& to);
void toProtoOwnFields(const TestPackage& from, proto_TestPackage& to);
void fromProtoOwnFields(const proto_TestPackage& from, TestPackage& to);
void toProtoOwnFields(const SubscriptionAuth& from, proto_SubscriptionAuth& to);
void fromProtoOwnFields(const proto_SubscriptionAuth& from, SubscriptionAuth& to);

}  // namespace Qelt::Senvara::Abi
