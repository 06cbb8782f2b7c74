// Golden bytes of the frame header, sensor identity and time stamp schemas.
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SensorInfo.pb.h"
#include "abi/schema/Timestamp.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// messageVersion is deprecated: the code never touches it, so only a test sets it.
void setDeprecatedMessageVersion(proto_PackageDeclaration& header, std::uint32_t version) {
    // The field is looked up by its proto name and set through reflection, so no generated setter
    // is needed. In EveryField it appears as 10 05, which is field 2 with the value 5.
    header.GetReflection()->SetUInt32(&header, header.GetDescriptor()->FindFieldByName("messageVersion"),
                                      version);
}

// The header fields are messageType 1, messageVersion 2, messageLength 3 (18), sender 4 (22),
// destination 5 (2A), sensorInfo 6 (32) and messageVersionEx 7 (3A). A sub-message that has only
// been touched through mutable_ is written with length 00.
INSTANTIATE_TEST_SUITE_P(
    PackageDeclaration, GoldenBytesTest,
    Values(golden<proto_PackageDeclaration>("Empty", {}, ""),
           golden<proto_PackageDeclaration>(
               "TypeLengthAndVersionText",
               [](auto& m) {
                   // 24 and 10 fit in one varint byte each, 18 and 0A.
                   m.set_messagetype(24);
                   m.set_messagelength(10);
                   m.set_messageversionex("1.0.0");
               },
               "08 18 18 0A 3A 05 '1.0.0'"),
           golden<proto_PackageDeclaration>(
               "EmptySensorInfo", [](auto& m) { m.mutable_sensorinfo(); }, "32 00"),
           golden<proto_PackageDeclaration>(
               "EmptyDeviceId", [](auto& m) { m.mutable_sensorinfo()->mutable_deviceid(); }, "32 02 0A 00"),
           golden<proto_PackageDeclaration>(
               "EveryField",
               [](auto& m) {
                   // 42 is 2A, and 300 is AC 02. sensorInfo's length 0B = 11 is deviceId 0A 06
                   // with its six bytes, plus 12 01 4C for the location.
                   m.set_messagetype(42);
                   setDeprecatedMessageVersion(m, 5);
                   m.set_messagelength(300);
                   m.set_sender("a");
                   m.set_destination("b");
                   m.mutable_sensorinfo()->mutable_deviceid()->set_id("d");
                   // Within deviceId, id is field 1 (0A) and subId is field 2 (12), giving the
                   // 6-byte body 0A 01 64 12 01 73.
                   m.mutable_sensorinfo()->mutable_deviceid()->set_subid("s");
                   m.mutable_sensorinfo()->set_location("L");
                   m.set_messageversionex("1.1.0");
               },
               "08 2A 10 05 18 AC 02 22 01 61 2A 01 62"
               " 32 0B 0A 06 0A 01 64 12 01 73 12 01 4C 3A 05 '1.1.0'"),
           golden<proto_PackageDeclaration>(
               "LargestLength", [](auto& m) { m.set_messagelength(UINT64_MAX); },
               "18 FF FF FF FF FF FF FF FF FF 01")),
    CaseName());

// In SensorDeviceID, id is field 1 and subId is field 2. In SensorInfo, deviceId is field 1 and
// location is field 2. Setting only subId still creates deviceId, hence 0A 03 12 01 63.
INSTANTIATE_TEST_SUITE_P(
    SensorInfo, GoldenBytesTest,
    Values(golden<proto_SensorDeviceID>(
               "DeviceId",
               [](auto& m) {
                   m.set_id("ab");
                   m.set_subid("c");
               },
               "0A 02 61 62 12 01 63"),
           golden<proto_SensorInfo>("EmptySensorInfo", {}, ""),
           golden<proto_SensorInfo>(
               "LocationOnly", [](auto& m) { m.set_location("x"); }, "12 01 78"),
           golden<proto_SensorInfo>(
               "SubIdOnly", [](auto& m) { m.mutable_deviceid()->set_subid("c"); }, "0A 03 12 01 63"),
           golden<proto_SensorInfo>(
               "Utf8Location", [](auto& m) { m.set_location("\xC3\xA9"); }, "12 02 C3 A9")),
    CaseName());

// The clocks are systemTime 1, hardwareTime 2 and senvaraTime 3. In each clock, seconds is field 1
// and nanos is field 2. 500 is F4 03: the low seven bits give 0x74 with the continuation bit, and
// 500 >> 7 = 3.
INSTANTIATE_TEST_SUITE_P(Timestamp, GoldenBytesTest,
                         Values(golden<proto_Timestamp>("NoClocks", {}, ""),
                                golden<proto_Timestamp>(
                                    "ThreeEmptyClocks",
                                    [](auto& m) {
                                        m.mutable_systemtime();
                                        m.mutable_hardwaretime();
                                        m.mutable_senvaratime();
                                    },
                                    "0A 00 12 00 1A 00"),
                                golden<proto_Timestamp>(
                                    "HardwareTimeOnly",
                                    [](auto& m) {
                                        m.mutable_hardwaretime()->set_seconds(1);
                                        m.mutable_hardwaretime()->set_nanos(500);
                                    },
                                    "12 05 08 01 10 F4 03"),
                                golden<proto_Timestamp>(
                                    "SystemAndSenvaraTime",
                                    [](auto& m) {
                                        m.mutable_systemtime()->set_seconds(2);
                                        m.mutable_senvaratime()->set_nanos(1);
                                    },
                                    "0A 02 08 02 1A 02 10 01")),
                         CaseName());

// What the serialization code reads from a header or time stamp that lacks a sub-message.
TEST(AbsentSubMessageTest, ReadsAsDefaultsWhileHasIsFalse) {
    // "08 18" carries only messageType = 24, so sensorInfo is absent from the decoded header.
    const auto header = decodeAs<proto_PackageDeclaration>("08 18");
    ASSERT_NE(nullptr, header);
    const auto& read = *header;
    EXPECT_FALSE(read.has_sensorinfo());
    // Reading an absent sub-message returns a default instance, so nested strings read as empty
    // rather than failing. Only has_sensorinfo() tells absence apart from an empty sensorInfo.
    EXPECT_EQ("", read.sensorinfo().location());
    EXPECT_EQ("", read.sensorinfo().deviceid().id());
    EXPECT_EQ("", read.sensorinfo().deviceid().subid());

    // This stamp holds only hardwareTime, with seconds 1 and nanos 500.
    const auto stamp = decodeAs<proto_Timestamp>("12 05 08 01 10 F4 03");
    ASSERT_NE(nullptr, stamp);
    const auto& clocks = *stamp;
    EXPECT_FALSE(clocks.has_systemtime());
    // The absent clocks read as zero, while the present one keeps its value of 500.
    EXPECT_EQ(0, clocks.systemtime().seconds());
    EXPECT_EQ(0, clocks.senvaratime().nanos());
    EXPECT_EQ(500, clocks.hardwaretime().nanos());
}

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
