#pragma once

#include "abi/messages/SensorInfo.h"
#include "abi/messages/Timestamp.h"
#include "abi/schema/SensorInfo.pb.h"
#include "abi/schema/Timestamp.pb.h"
#include "abi/serialization/Conversion.h"

// The two converters every other one leans on: the time stamp of every sensor-data body and the sensor
// identity of every frame header and subscription.
namespace Qelt::Senvara::Abi {

SENVARA_PROTO_COUNTERPART(Timestamp, proto_Timestamp)
SENVARA_PROTO_COUNTERPART(SensorDeviceId, proto_SensorDeviceID)
SENVARA_PROTO_COUNTERPART(SensorInfo, proto_SensorInfo)

// All three clocks are always written, a zero count as an empty sub-message. Every 64-bit count is
// written whole, also one beyond the years the well-known type is meant for, so it reads back unchanged.
void toProtoOwnFields(const Timestamp& from, proto_Timestamp& to);
// Throws SerializationError when a clock's seconds and nanoseconds do not fit 64-bit microseconds.
void fromProtoOwnFields(const proto_Timestamp& from, Timestamp& to);

void toProtoOwnFields(const SensorDeviceId& from, proto_SensorDeviceID& to);
void fromProtoOwnFields(const proto_SensorDeviceID& from, SensorDeviceId& to);

// The device sub-message is always written, also when both of its texts are empty.
void toProtoOwnFields(const SensorInfo& from, proto_SensorInfo& to);
void fromProtoOwnFields(const proto_SensorInfo& from, SensorInfo& to);

}  // namespace Qelt::Senvara::Abi
