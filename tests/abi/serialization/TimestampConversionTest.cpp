/*
 * Tests conversion between the three-clock Timestamp, held as signed 64-bit microsecond counts,
 * and proto_Timestamp, which holds each clock as a seconds-and-nanos sub-message, plus the
 * SensorInfo and PackageDeclaration header conversions. Sending splits each count into seconds and
 * a non-negative nanos; receiving multiplies back and throws SerializationError where the result
 * leaves the int64 range. Received headers keep their type number and version text unchecked, and
 * the sensor identity read while taking over a parsed header must equal the one read by value.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "abi/serialization/HeaderConversion.h"
#include "abi/serialization/TimestampConversion.h"
#include "support/errors/Errors.h"
#include "tests/common/CaseNames.h"

namespace {

using namespace Qelt::Senvara::Abi;
using google::protobuf::Timestamp;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Builds a timestamp from three raw microsecond counts in the order system, hardware, senvara.
Qelt::Senvara::Abi::Timestamp timestampOf(std::int64_t system, std::int64_t hardware, std::int64_t runtime) {
    Qelt::Senvara::Abi::Timestamp timestamp;
    timestamp.systemTimeMicroSeconds = system;
    timestamp.hardwareTimeMicroSeconds = hardware;
    timestamp.senvaraTimeMicroSeconds = runtime;
    return timestamp;
}

TEST(TimestampConversion, DefaultTravelsAsThreeEmptySubMessages) {
    const proto_Timestamp proto = toProto(Qelt::Senvara::Abi::Timestamp());
    EXPECT_TRUE(proto.has_systemtime());
    EXPECT_TRUE(proto.has_hardwaretime());
    EXPECT_TRUE(proto.has_senvaratime());
    // Each sub-message is present but serializes to zero bytes, since a zero count becomes zero
    // seconds and zero nanos.
    EXPECT_EQ(proto.systemtime().ByteSizeLong(), 0u);
    EXPECT_EQ(fromProto<Qelt::Senvara::Abi::Timestamp>(proto), Qelt::Senvara::Abi::Timestamp());
}

struct MicrosecondCase {
    std::int64_t micros;
    std::int64_t seconds;
    std::int32_t nanos;
};

void PrintTo(const MicrosecondCase& c, std::ostream* os) {
    *os << c.micros << " us = " << c.seconds << " s + " << c.nanos << " ns";
}

class TimestampCounts : public ::testing::TestWithParam<MicrosecondCase> {};

TEST_P(TimestampCounts, TravelAsNormalisedSecondsAndNanosAndBack) {
    // The count goes out on the system clock alone; seconds and nanos are what the wire must hold
    // for it.
    const auto [micros, seconds, nanos] = GetParam();
    const proto_Timestamp proto = toProto(timestampOf(micros, 0, 0));
    // Seconds round down so nanos stay within 0 to 999999999: -1500000 us gives -2 s plus
    // 500000000 ns, and int64Min gives -9223372036855 s plus 224192000 ns.
    EXPECT_EQ(proto.systemtime().seconds(), seconds);
    EXPECT_EQ(proto.systemtime().nanos(), nanos);
    EXPECT_EQ(fromProto<Qelt::Senvara::Abi::Timestamp>(proto).systemTimeMicroSeconds, micros);
}

// Every 64-bit count travels whole, also those beyond the well-known type's years.
INSTANTIATE_TEST_SUITE_P(Counts, TimestampCounts,
                         ::testing::Values(MicrosecondCase{-1, -1, 999999000},
                                           MicrosecondCase{1500000, 1, 500000000},
                                           MicrosecondCase{-1500000, -2, 500000000},
                                           MicrosecondCase{int64Max, 9223372036854, 775807000},
                                           MicrosecondCase{int64Min, -9223372036855, 224192000}),
                         [](const auto& info) {
                             // Names each case after its microsecond count alone, which is unique
                             // within the list.
                             return "Micros" + Qelt::Testing::caseNameOf(info.param.micros);
                         });

TEST(TimestampConversion, EachClockReadsItsOwnSubMessage) {
    proto_Timestamp proto;
    proto.mutable_hardwaretime()->set_seconds(2);
    proto.mutable_hardwaretime()->set_nanos(1999);
    // 2 s and 1999 ns give 2000001 us: the 999 ns below a microsecond are dropped, and the other
    // two clocks stay 0.
    EXPECT_EQ(fromProto<Qelt::Senvara::Abi::Timestamp>(proto), timestampOf(0, 2000001, 0));
    const auto timestamp = timestampOf(1, 2, 3);
    EXPECT_EQ(fromProto<Qelt::Senvara::Abi::Timestamp>(toProto(timestamp)), timestamp);
}

// One received seconds-and-nanos pair and whether it must convert into 64-bit microseconds.
struct ReceivedTime {
    std::int64_t seconds;
    std::int32_t nanos;
    bool fits;
};

void PrintTo(const ReceivedTime& c, std::ostream* os) {
    *os << c.seconds << " s + " << c.nanos << " ns" << (c.fits ? "" : " (does not fit)");
}

class ReceivedTimestamps : public ::testing::TestWithParam<ReceivedTime> {};

// Seconds * 1,000,000 would overflow for these; they are refused rather than wrapped around.
TEST_P(ReceivedTimestamps, ThatDoNotFit64BitMicrosecondsAreRefused) {
    proto_Timestamp proto;
    proto.mutable_senvaratime()->set_seconds(GetParam().seconds);
    proto.mutable_senvaratime()->set_nanos(GetParam().nanos);
    Qelt::Senvara::Abi::Timestamp timestamp;
    // Nanos need not be normalised: seconds 0 with INT32_MIN nanos is accepted because the total
    // fits.
    if (GetParam().fits) {
        EXPECT_NO_THROW(fromProto(proto, timestamp));
    } else {
        EXPECT_THROW(fromProto(proto, timestamp), SerializationError);
    }
}

// 9223372036854 s plus 775807999 ns is exactly int64Max us once 999 ns are dropped, and one
// microsecond more is refused; -9223372036855 s plus 224192000 ns is int64Min and accepted
// although the seconds times a million alone lie below int64Min, so the range check is on the sum.
INSTANTIATE_TEST_SUITE_P(
    Edges, ReceivedTimestamps,
    ::testing::Values(ReceivedTime{9223372036854, 775807999, true},
                      ReceivedTime{9223372036854, 775808000, false}, ReceivedTime{9223372036855, 0, false},
                      ReceivedTime{int64Max, 0, false}, ReceivedTime{-9223372036855, 224192000, true},
                      ReceivedTime{-9223372036855, 224191999, false},
                      ReceivedTime{-9223372036856, 999999999, false}, ReceivedTime{int64Min, 0, false},
                      ReceivedTime{0, std::numeric_limits<std::int32_t>::min(), true},
                      ReceivedTime{-9223372036854, -775808000, true},
                      ReceivedTime{-9223372036854, -775809000, false}),
    [](const auto& info) {
        // Names a case by both numbers, since several cases share their seconds.
        return "Seconds" + Qelt::Testing::caseNameOf(info.param.seconds) + "Nanos" +
               Qelt::Testing::caseNameOf(info.param.nanos);
    });

TEST(SensorInfoConversion, DefaultTravelsWithAnEmptyDevice) {
    const proto_SensorInfo proto = toProto(SensorInfo());
    EXPECT_TRUE(proto.has_deviceid());
    // The device sub-message is present but empty, and the location is an empty string.
    EXPECT_EQ(proto.deviceid().ByteSizeLong(), 0u);
    EXPECT_EQ(proto.location(), "");
}

TEST(SensorInfoConversion, AbsentDeviceReadsAsEmptyTexts) {
    proto_SensorInfo proto;
    proto.set_location("wrist");
    // With no device sub-message, id and sub id read as empty strings.
    EXPECT_EQ(fromProto<SensorInfo>(proto), SensorInfo("", "", "wrist"));
    const SensorInfo info("id", "sub", "loc");
    EXPECT_EQ(fromProto<SensorInfo>(toProto(info)), info);
}

TEST(HeaderConversion, RecordSurvivesTheWire) {
    PackageDeclaration record(MessageType::IMU, "1.1.0-beta", 77, "sender", "destination");
    // The sensor identity is set apart from the constructor and must arrive with the other fields.
    record.setSensorInfo(SensorInfo("imu", "0", "hip"));
    const proto_PackageDeclaration proto = toProto(record);
    EXPECT_TRUE(proto.has_sensorinfo());
    const auto back = fromProto<PackageDeclaration>(proto);
    EXPECT_EQ(back.getMessageType(), MessageType::IMU);
    EXPECT_EQ(back.getMessageVersion(), "1.1.0-beta");
    EXPECT_EQ(back.getMessageLength(), 77u);
    EXPECT_EQ(back.getSender(), "sender");
    EXPECT_EQ(back.getDestination(), "destination");
    EXPECT_EQ(back.getSensorInfo(), SensorInfo("imu", "0", "hip"));
}

TEST(HeaderConversion, ReceivedHeaderIsTakenAsItComes) {
    proto_PackageDeclaration proto;
    // 50 is not checked against the known message types; it is kept as the raw number.
    proto.set_messagetype(50);
    const auto record = fromProto<PackageDeclaration>(proto);
    EXPECT_EQ(toUnderlying(record.getMessageType()), 50u);
    // An empty version text reads as "1.0.0".
    EXPECT_EQ(record.getMessageVersion(), "1.0.0");
    EXPECT_EQ(record.getSensorInfo(), SensorInfo());
    proto.set_messageversionex("not a version");
    // Any non-empty version text is kept verbatim, whether it parses as a version or not.
    EXPECT_EQ(fromProto<PackageDeclaration>(proto).getMessageVersion(), "not a version");
}

// A received header's sensor identity, taken over from the parsed header that is no longer needed, is
// what the by-value conversion makes of it; texts longer than a short-string buffer included.
struct ReceivedSensorCase {
    const char* name;
    // Fills the sensor part of a header before conversion; the case's name becomes the gtest case
    // name.
    std::function<void(proto_PackageDeclaration&)> fill;
};

class ReceivedHeaderSensor : public ::testing::TestWithParam<ReceivedSensorCase> {};

TEST_P(ReceivedHeaderSensor, IsWhatTheSensorConversionMakes) {
    proto_PackageDeclaration proto;
    proto.set_messagetype(3);
    GetParam().fill(proto);
    // The expectation comes from the by-value sensor conversion of the same header, with an absent
    // sub-message included.
    const SensorInfo expected = fromProto<SensorInfo>(proto.sensorinfo());
    PackageDeclaration taken;
    // fromProtoOwnFields takes an rvalue, so it is handed a copy; proto itself stays intact for
    // the by-value conversion on the next line.
    fromProtoOwnFields(proto_PackageDeclaration(proto), taken);
    EXPECT_EQ(taken.getSensorInfo(), expected);
    EXPECT_EQ(fromProto<PackageDeclaration>(proto).getSensorInfo(), expected);
}

// 40 characters, longer than the short-string buffers of common std::string implementations.
const std::string longText(40, 'x');

INSTANTIATE_TEST_SUITE_P(
    Headers, ReceivedHeaderSensor,
    ::testing::Values(
        ReceivedSensorCase{"Absent", [](proto_PackageDeclaration&) {}},
        ReceivedSensorCase{"Empty", [](proto_PackageDeclaration& h) { h.mutable_sensorinfo(); }},
        ReceivedSensorCase{
            "LocationOnly",
            [](proto_PackageDeclaration& h) { h.mutable_sensorinfo()->set_location("wrist"); }},
        ReceivedSensorCase{
            "SubIdOnly",
            [](proto_PackageDeclaration& h) { h.mutable_sensorinfo()->mutable_deviceid()->set_subid("2"); }},
        ReceivedSensorCase{"LongTexts",
                           [](proto_PackageDeclaration& h) {
                               h.mutable_sensorinfo()->mutable_deviceid()->set_id(longText + "id");
                               h.mutable_sensorinfo()->mutable_deviceid()->set_subid(longText + "sub");
                               h.mutable_sensorinfo()->set_location(longText + "location");
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
