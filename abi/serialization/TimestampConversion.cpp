#include "abi/serialization/TimestampConversion.h"

#include <google/protobuf/timestamp.pb.h>

#include <cstdint>
#include <string>

#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

namespace {

constexpr std::int64_t microsPerSecond = 1000000;
constexpr std::int32_t nanosPerMicro = 1000;

// Seconds and nanoseconds normalised so that the nanoseconds lie in 0 to 999,999,999.
void toTimestamp(std::int64_t micros, google::protobuf::Timestamp& timestamp) {
    std::int64_t seconds = micros / microsPerSecond;
    std::int64_t remainder = micros % microsPerSecond;
    if (remainder < 0) {
        seconds -= 1;
        remainder += microsPerSecond;
    }
    timestamp.set_seconds(seconds);
    timestamp.set_nanos(static_cast<std::int32_t>(remainder) * nanosPerMicro);
}

// seconds * 1,000,000 + nanos / 1000 (truncated toward zero), computed so that no step overflows: any
// result that fits 64 bits is returned, any other refused. A peer may send any seconds it likes.
std::int64_t toMicroseconds(const google::protobuf::Timestamp& timestamp) {
    const std::int64_t micros = timestamp.nanos() / nanosPerMicro;
    std::int64_t seconds = 0;
    std::int64_t fraction = micros % microsPerSecond;
    bool overflow = __builtin_add_overflow(timestamp.seconds(), micros / microsPerSecond, &seconds);
    // Give both parts the same sign, so that the product below overflows only when the sum would.
    if (seconds < 0 && fraction > 0) {
        seconds += 1;
        fraction -= microsPerSecond;
    } else if (seconds > 0 && fraction < 0) {
        seconds -= 1;
        fraction += microsPerSecond;
    }
    std::int64_t result = 0;
    overflow = overflow || __builtin_mul_overflow(seconds, microsPerSecond, &result) ||
               __builtin_add_overflow(result, fraction, &result);
    if (overflow) {
        throw SerializationError("Timestamp out of range: " + std::to_string(timestamp.seconds()) + " s " +
                                 std::to_string(timestamp.nanos()) + " ns");
    }
    return result;
}

}  // namespace

void toProtoOwnFields(const Timestamp& from, proto_Timestamp& to) {
    toTimestamp(from.systemTimeMicroSeconds, *to.mutable_systemtime());
    toTimestamp(from.hardwareTimeMicroSeconds, *to.mutable_hardwaretime());
    toTimestamp(from.senvaraTimeMicroSeconds, *to.mutable_senvaratime());
}

void fromProtoOwnFields(const proto_Timestamp& from, Timestamp& to) {
    to.systemTimeMicroSeconds = toMicroseconds(from.systemtime());
    to.hardwareTimeMicroSeconds = toMicroseconds(from.hardwaretime());
    to.senvaraTimeMicroSeconds = toMicroseconds(from.senvaratime());
}

void toProtoOwnFields(const SensorDeviceId& from, proto_SensorDeviceID& to) {
    to.set_id(from.id);
    to.set_subid(from.subId);
}

void fromProtoOwnFields(const proto_SensorDeviceID& from, SensorDeviceId& to) {
    to.id = from.id();
    to.subId = from.subid();
}

void toProtoOwnFields(const SensorInfo& from, proto_SensorInfo& to) {
    toProto(from.deviceId, *to.mutable_deviceid());
    to.set_location(from.location);
}

void fromProtoOwnFields(const proto_SensorInfo& from, SensorInfo& to) {
    fromProto(from.deviceid(), to.deviceId);
    to.location = from.location();
}

}  // namespace Qelt::Senvara::Abi
