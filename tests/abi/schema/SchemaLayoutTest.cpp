// The registered schema, as the library sees it: files, messages and enumerations with
// the names, numbers, types and order the wire contract gives them. Names matter beyond
// the accessors: the library reports faults by full field name.
#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/ConnectionInfo.pb.h"
#include "abi/schema/ConnectionInfoQuery.pb.h"
#include "abi/schema/ConnectionStatusSignal.pb.h"
#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/Expression.pb.h"
#include "abi/schema/EyeTracking.pb.h"
#include "abi/schema/FacialEMG.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/HeartRateVariability.pb.h"
#include "abi/schema/IMU.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/PPG.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SceneColor.pb.h"
#include "abi/schema/SensorInfo.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionAuth.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "abi/schema/TestPackage.pb.h"
#include "abi/schema/Timestamp.pb.h"
#include "abi/schema/VSync.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using ::testing::Values;

// The one file-level enumeration: its enumerators are names of the package namespace itself.
static_assert(Qelt::Senvara::Abi::UNKNOWN == 0 && Qelt::Senvara::Abi::LEFT == 1 &&
              Qelt::Senvara::Abi::RIGHT == 2 && Qelt::Senvara::Abi::BOTH == 3);

// The package in dotted form. File cases compare it exactly, and type names under it are shortened
// by the helper below.
const std::string package = "Qelt.Senvara.Abi";

// Strips the package and its dot: "Qelt.Senvara.Abi.proto_Timestamp" gives "proto_Timestamp",
// while "google.protobuf.Timestamp" lacks the prefix and stays whole.
std::string relativeToPackage(const std::string& fullName) {
    const std::string prefix = package + ".";
    // compare returns 0 only when the whole prefix matches. A name shorter than the prefix
    // compares unequal and is returned as is, so substr never starts past the end.
    return fullName.compare(0, prefix.size(), prefix) == 0 ? fullName.substr(prefix.size()) : fullName;
}

// Joins count items with the separator between them and never before the first. item maps an index
// to a descriptor and name maps that to text. A count of 0 gives "", and three items with " " give
// "a b c".
template <typename Item, typename Name>
std::string joined(int count, const Item& item, const Name& name, const char* separator) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The separator is a C string; adding the std::string from name() makes the whole
        // expression a std::string.
        text += (i == 0 ? "" : separator) + name(item(i));
    }
    return text;
}

// "number name type[ repeated][ packed][ [options]]"
std::string describeField(const FieldDescriptor& field) {
    // For example, field 100 named timestamp starts as "100 timestamp " and gets its type next.
    std::string text = std::to_string(field.number()) + " " + field.name() + " ";
    // Message and enumeration types are tested first because type_name() gives only their kind,
    // "message" or "enum", not which type. Scalars print their proto type, such as uint32 or
    // bytes.
    if (field.message_type() != nullptr) {
        text += relativeToPackage(field.message_type()->full_name());
    } else if (field.enum_type() != nullptr) {
        text += relativeToPackage(field.enum_type()->full_name());
    } else {
        text += field.type_name();
    }
    if (field.is_repeated()) {
        text += " repeated";
    }
    // proto3 packs repeated numeric fields unless an option says otherwise. So repeated uint32,
    // int32, float and double fields show "packed", while repeated message fields show only
    // "repeated".
    if (field.is_packed()) {
        text += " packed";
    }
    // Prints each option set on the field as text, and nothing when none is set. messageVersion
    // shows "[deprecated: true]".
    const std::string options = field.options().ShortDebugString();
    if (!options.empty()) {
        text += " [" + options + "]";
    }
    return text;
}

// Fields in declaration order, then the nested enumerations and messages.
std::string describeMessage(const Descriptor& message) {
    // Fields come in declaration order, which need not be number order, joined by ", ".
    std::string text = joined(
        message.field_count(), [&](int i) { return message.field(i); },
        [](const FieldDescriptor* field) { return describeField(*field); }, ", ");
    // Only the names of nested enumerations and messages are listed; each nested message has its
    // own case for its contents.
    for (int i = 0; i < message.enum_type_count(); ++i) {
        text += "; enum " + message.enum_type(i)->name();
    }
    for (int i = 0; i < message.nested_type_count(); ++i) {
        text += "; message " + message.nested_type(i)->name();
    }
    return text;
}

// Lists the values in declaration order as NAME=number, separated by spaces, for example
// "INVALID=0 CONNECTED=1 DISCONNECTED=2".
std::string describeEnum(const EnumDescriptor& enumeration) {
    return joined(
        enumeration.value_count(), [&](int i) { return enumeration.value(i); },
        [](const auto* value) { return value->name() + "=" + std::to_string(value->number()); }, " ");
}

// One case per schema file. anyMessage is the descriptor() of a message in the file and is used
// only to reach the file. imports, messages and enums are space-separated names in declaration
// order, empty when there are none.
struct FileCase {
    std::string name;
    const Descriptor* (*anyMessage)();
    std::string imports;
    std::string messages;
    std::string enums;
};

// Names the case by its file in test output.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemaFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SchemaFileTest, HasTheCommonHeaderImportsAndDeclarations) {
    const FileCase& c = GetParam();
    // A generated message's descriptor points back to its file, so one message is enough to reach
    // it.
    const FileDescriptor& file = *c.anyMessage()->file();
    // Files are registered by bare name, and imports between them read the same way, such as
    // "Timestamp.proto".
    EXPECT_EQ(c.name + ".proto", file.name());
    EXPECT_EQ(package, file.package());
    // proto3 rules are what keep defaults unwritten and repeated numbers packed, as the golden
    // bytes in the other tests expect.
    EXPECT_EQ(FileDescriptor::SYNTAX_PROTO3, file.syntax());
    // The file options must be exactly this one namespace setting; any further option would
    // lengthen the printed text.
    EXPECT_EQ(R"(csharp_namespace: "Qelt.Senvara.Messaging.Protobuf")", file.options().ShortDebugString());
    EXPECT_EQ(0, file.service_count());
    EXPECT_EQ(0, file.extension_count());
    // Import order is compared, not just the set of imports.
    EXPECT_EQ(c.imports, joined(
                             file.dependency_count(), [&](int i) { return file.dependency(i); },
                             [](const FileDescriptor* f) { return f->name(); }, " "));
    EXPECT_EQ(c.messages, joined(
                              file.message_type_count(), [&](int i) { return file.message_type(i); },
                              [](const Descriptor* m) { return m->name(); }, " "));
    EXPECT_EQ(c.enums, joined(
                           file.enum_type_count(), [&](int i) { return file.enum_type(i); },
                           [](const EnumDescriptor* e) { return e->name(); }, " "));
}

// EyeTracking's WhichEye is the only file-level enumeration among these files. Timestamp imports
// the library's well-known timestamp, and the sensor files import only Timestamp.proto.
// SubscriptionAuth needs SubscriptionResult.proto because its status field uses that file's result
// enumeration.
INSTANTIATE_TEST_SUITE_P(
    Schemas, SchemaFileTest,
    Values(FileCase{"PackageDeclaration", &proto_PackageDeclaration::descriptor, "SensorInfo.proto",
                    "proto_PackageDeclaration", ""},
           FileCase{"SensorInfo", &proto_SensorInfo::descriptor, "", "proto_SensorDeviceID proto_SensorInfo",
                    ""},
           FileCase{"Timestamp", &proto_Timestamp::descriptor, "google/protobuf/timestamp.proto",
                    "proto_Timestamp", ""},
           FileCase{"SessionControlSignal", &proto_SessionControlSignal::descriptor, "",
                    "proto_SessionControlSignal", ""},
           FileCase{"ModuleControlSignal", &proto_ModuleControlSignal::descriptor, "",
                    "proto_ModuleControlSignal", ""},
           FileCase{"ConnectionStatusSignal", &proto_ConnectionStatusSignal::descriptor, "",
                    "proto_ConnectionStatusSignal", ""},
           FileCase{"ConnectionInfoQuery", &proto_ConnectionInfoQuery::descriptor, "",
                    "proto_ConnectionInfoQuery", ""},
           FileCase{"ConnectionInfo", &proto_ConnectionInfo::descriptor, "", "proto_ConnectionInfo", ""},
           FileCase{"TestPackage", &proto_TestPackage::descriptor, "", "proto_TestPackage", ""},
           FileCase{"ByteMessage", &proto_ByteMessage::descriptor, "", "proto_ByteMessage", ""},
           FileCase{"Subscription", &proto_Subscription::descriptor, "SensorInfo.proto",
                    "proto_Subscription proto_SubscriptionList", ""},
           FileCase{"SubscriptionResult", &proto_SubscriptionResult::descriptor, "Subscription.proto",
                    "proto_SubscriptionResult proto_SubscriptionResultList", ""},
           FileCase{"SubscriptionAuth", &proto_SubscriptionAuth::descriptor,
                    "Subscription.proto SubscriptionResult.proto", "proto_SubscriptionAuth", ""},
           FileCase{"DataVaultAction", &proto_DataVaultAction::descriptor, "", "proto_DataVaultAction", ""},
           FileCase{"DataVaultResult", &proto_DataVaultResult::descriptor, "", "proto_DataVaultResult", ""},
           FileCase{"HeartRate", &proto_HeartRate::descriptor, "Timestamp.proto",
                    "proto_HeartRate proto_HeartRateFrame", ""},
           FileCase{"HeartRateVariability", &proto_HeartRateVariability::descriptor, "Timestamp.proto",
                    "proto_HeartRateVariability", ""},
           FileCase{"PPG", &proto_PPG::descriptor, "Timestamp.proto", "proto_PPG proto_PPGFrame", ""},
           FileCase{"CognitiveLoad", &proto_CognitiveLoad::descriptor, "Timestamp.proto",
                    "proto_CognitiveLoad", ""},
           FileCase{"CognitiveLoadInputFeature", &proto_CognitiveLoadInputFeature::descriptor,
                    "Timestamp.proto", "proto_nDimArrayFloat proto_CognitiveLoadInputFeature", ""},
           FileCase{"EyeTracking", &proto_EyeTracking::descriptor, "Timestamp.proto",
                    "proto_EyeGaze proto_PupilPosition proto_EyeTracking proto_EyeTrackingFrame",
                    "proto_WhichEye"},
           FileCase{"Expression", &proto_Expression::descriptor, "Timestamp.proto",
                    "proto_Expression proto_ExpressionFrame", ""},
           FileCase{"FacialEMG", &proto_FacialEMG::descriptor, "Timestamp.proto",
                    "proto_FacialEMG proto_FacialEMGFrame", ""},
           FileCase{"VSync", &proto_VSync::descriptor, "Timestamp.proto", "proto_VSync", ""},
           FileCase{"SceneColor", &proto_SceneColor::descriptor, "Timestamp.proto",
                    "proto_Color proto_EyeSceneColors proto_SceneColor proto_SceneColorFrame", ""},
           FileCase{"CameraImage", &proto_CameraImage::descriptor, "Timestamp.proto", "proto_CameraImage",
                    ""},
           FileCase{"IMU", &proto_IMU::descriptor, "Timestamp.proto",
                    "proto_IMU3Axis proto_IMU proto_IMUFrame", ""},
           FileCase{"Audio", &proto_Audio::descriptor, "Timestamp.proto",
                    "proto_WaveFormatExtensibleIEC61937 proto_Audio proto_AudioFrame", ""}),
    CaseName());

// One case per message: descriptor is the generated static descriptor(), and layout is the text
// describeMessage must produce.
struct MessageCase {
    std::string name;
    const Descriptor* (*descriptor)();
    std::string layout;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemaMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SchemaMessageTest, DeclaresTheFieldsInOrder) {
    const Descriptor& message = *GetParam().descriptor();
    EXPECT_EQ(GetParam().layout, describeMessage(message));
    // Besides the fields, a message may declare no oneof, extension range, reservation or option,
    // so a reserved number or name added to any of them fails here.
    EXPECT_EQ(0, message.oneof_decl_count());
    EXPECT_EQ(0, message.extension_range_count());
    EXPECT_EQ(0, message.reserved_range_count());
    EXPECT_EQ(0, message.reserved_name_count());
    EXPECT_EQ("", message.options().ShortDebugString());
}

// Stringizes the class name for the case name and takes the class's static descriptor function, so
// the case name and the class under test cannot diverge.
#define SENVARA_MESSAGE_LAYOUT(Class, layout) \
    MessageCase {                             \
#Class, &Class::descriptor, layout    \
    }

// Most sensor messages end with this field at number 100; Expression uses 1000 instead.
const std::string timestampField = "100 timestamp proto_Timestamp";

// The Timestamp fields reference google.protobuf.Timestamp, which lies outside the package, so its
// type keeps the full name.
INSTANTIATE_TEST_SUITE_P(
    HeaderSensorAndTime, SchemaMessageTest,
    Values(SENVARA_MESSAGE_LAYOUT(proto_PackageDeclaration,
                                  "1 messageType uint32, 2 messageVersion uint32 [deprecated: true],"
                                  " 3 messageLength uint64, 4 sender string, 5 destination string,"
                                  " 6 sensorInfo proto_SensorInfo, 7 messageVersionEx string"),
           SENVARA_MESSAGE_LAYOUT(proto_SensorDeviceID, "1 id string, 2 subId string"),
           SENVARA_MESSAGE_LAYOUT(proto_SensorInfo, "1 deviceId proto_SensorDeviceID, 2 location string"),
           SENVARA_MESSAGE_LAYOUT(
               proto_Timestamp,
               "1 systemTime google.protobuf.Timestamp, 2 hardwareTime google.protobuf.Timestamp,"
               " 3 senvaraTime google.protobuf.Timestamp")),
    CaseName());

// Nested enumeration types print as Outer.Inner once the package is stripped. SessionControlSignal
// skips numbers 7 and 9 without reserving them, since the message test requires no reserved
// ranges.
INSTANTIATE_TEST_SUITE_P(
    ControlAndConnection, SchemaMessageTest,
    Values(
        SENVARA_MESSAGE_LAYOUT(proto_SessionControlSignal,
                               "1 signal proto_SessionControlSignal.SessionSignal, 2 connectionName string,"
                               " 3 connectionId string, 4 endpointUuid string, 5 endpointInUri string,"
                               " 6 endpointOutUri string, 8 reasonForRejection string,"
                               " 10 handshakeVersions uint32 repeated packed, 11 endpointAbiVersion string;"
                               " enum SessionSignal"),
        SENVARA_MESSAGE_LAYOUT(proto_ModuleControlSignal,
                               "1 signal proto_ModuleControlSignal.ModuleSignal; enum ModuleSignal"),
        SENVARA_MESSAGE_LAYOUT(
            proto_ConnectionStatusSignal,
            "1 connectionStatus proto_ConnectionStatusSignal.ConnectionStatus, 2 id string;"
            " enum ConnectionStatus"),
        SENVARA_MESSAGE_LAYOUT(proto_ConnectionInfoQuery, "1 requestedConnectionInfo string"),
        SENVARA_MESSAGE_LAYOUT(proto_ConnectionInfo,
                               "1 connectionType proto_ConnectionInfo.ConnectionType, 2 connectionId string;"
                               " enum ConnectionType"),
        SENVARA_MESSAGE_LAYOUT(proto_TestPackage, "1 collection uint32 repeated packed"),
        SENVARA_MESSAGE_LAYOUT(proto_ByteMessage, "1 id string, 2 message string")),
    CaseName());

// SubscriptionAuth's status field uses SubscriptionResult's result enumeration instead of
// declaring its own.
INSTANTIATE_TEST_SUITE_P(
    SubscriptionAndDataVault, SchemaMessageTest,
    Values(
        SENVARA_MESSAGE_LAYOUT(proto_Subscription,
                               "1 messageType uint32, 2 sensorInfo proto_SensorInfo, 3 sender string,"
                               " 4 versionSemantic string"),
        SENVARA_MESSAGE_LAYOUT(proto_SubscriptionList, "1 subscriptions proto_Subscription repeated"),
        SENVARA_MESSAGE_LAYOUT(proto_SubscriptionResult,
                               "1 result proto_SubscriptionResult.SubscriptionResultType,"
                               " 2 error proto_SubscriptionResult.SubscriptionResultErrorType,"
                               " 3 subscription proto_Subscription;"
                               " enum SubscriptionResultType; enum SubscriptionResultErrorType"),
        SENVARA_MESSAGE_LAYOUT(proto_SubscriptionResultList,
                               "1 subscriptionResults proto_SubscriptionResult repeated"),
        SENVARA_MESSAGE_LAYOUT(
            proto_SubscriptionAuth,
            "1 connectionId string, 2 clientExeFilePath string, 3 clientExeHash string,"
            " 4 digitalCertificate string, 5 subscriptionList proto_SubscriptionList,"
            " 6 status proto_SubscriptionResult.SubscriptionResultType,"
            " 7 type proto_SubscriptionAuth.SubscriptionAuthType; enum SubscriptionAuthType"),
        SENVARA_MESSAGE_LAYOUT(
            proto_DataVaultAction,
            "1 action proto_DataVaultAction.DataVaultActionType; enum DataVaultActionType"),
        SENVARA_MESSAGE_LAYOUT(proto_DataVaultResult,
                               "1 result proto_DataVaultResult.DataVaultResultType,"
                               " 2 error proto_DataVaultResult.DataVaultResultErrorType, 3 sessionId string;"
                               " enum DataVaultResultType; enum DataVaultResultErrorType")),
    CaseName());

// Repeated numeric fields here are packed and repeated messages are not, which is the proto3
// default.
INSTANTIATE_TEST_SUITE_P(
    Physiological, SchemaMessageTest,
    Values(SENVARA_MESSAGE_LAYOUT(proto_HeartRate, "1 rate uint32, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_HeartRateFrame, "1 data proto_HeartRate repeated, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_HeartRateVariability,
                                  "1 sdnn float, 2 rmssd float, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_PPG, "1 values uint32 repeated packed, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_PPGFrame,
                                  "1 data proto_PPG repeated, 2 ledCurrents uint32 repeated packed, " +
                                      timestampField),
           SENVARA_MESSAGE_LAYOUT(
               proto_CognitiveLoad,
               "1 cognitiveLoad float, 2 standardDeviation float, 3 dataState string,"
               " 4 startDataCollectTime proto_Timestamp, 5 endDataCollectTime proto_Timestamp, " +
                   timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_nDimArrayFloat,
                                  "1 shape int32 repeated packed, 2 valuesFlat float repeated packed"),
           SENVARA_MESSAGE_LAYOUT(proto_CognitiveLoadInputFeature,
                                  "1 dataState string, 2 startDataCollectTime proto_Timestamp,"
                                  " 3 endDataCollectTime proto_Timestamp, 4 features proto_nDimArrayFloat,"
                                  " 5 targetModel proto_CognitiveLoadInputFeature.TargetModel, " +
                                      timestampField + "; enum TargetModel")),
    CaseName());

// EyeTracking numbers jump from 6 to 13 and from 20 to 25. Expression places its fields at 500 to
// 502 and its timestamp at 1000, so their tags take two varint bytes, such as A5 1F for field 500.
INSTANTIATE_TEST_SUITE_P(
    EyeFaceAndScene, SchemaMessageTest,
    Values(
        SENVARA_MESSAGE_LAYOUT(proto_EyeGaze, "1 x float, 2 y float, 3 z float"),
        SENVARA_MESSAGE_LAYOUT(proto_PupilPosition, "1 x float, 2 y float, 3 z float"),
        SENVARA_MESSAGE_LAYOUT(
            proto_EyeTracking,
            "1 leftGaze proto_EyeGaze, 2 leftGazeConfidence float, 3 rightGaze proto_EyeGaze,"
            " 4 rightGazeConfidence float, 5 combinedGaze proto_EyeGaze,"
            " 6 combinedGazeConfidence float, 13 leftPupilDilation float,"
            " 14 leftPupilDilationConfidence float, 15 rightPupilDilation float,"
            " 16 rightPupilDilationConfidence float, 17 leftPupilPosition proto_PupilPosition,"
            " 18 leftPupilPositionConfidence float, 19 rightPupilPosition proto_PupilPosition,"
            " 20 rightPupilPositionConfidence float, 25 leftEyeOpenness float,"
            " 26 leftEyeOpennessConfidence float, 27 rightEyeOpenness float,"
            " 28 rightEyeOpennessConfidence float, " +
                timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_EyeTrackingFrame,
                               "1 data proto_EyeTracking repeated, " + timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_Expression,
                               "1 none float, 500 smiling float, 501 frowning float, 502 talking float,"
                               " 1000 timestamp proto_Timestamp"),
        SENVARA_MESSAGE_LAYOUT(proto_ExpressionFrame, "1 data proto_Expression repeated, " + timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_FacialEMG, "1 values double repeated packed, " + timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_FacialEMGFrame, "1 data proto_FacialEMG repeated, " + timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_VSync, timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_Color, "1 r float, 2 g float, 3 b float, 4 y float"),
        SENVARA_MESSAGE_LAYOUT(proto_EyeSceneColors, "1 ambient proto_Color, 2 foveal proto_Color"),
        SENVARA_MESSAGE_LAYOUT(
            proto_SceneColor, "1 left proto_EyeSceneColors, 2 right proto_EyeSceneColors, " + timestampField),
        SENVARA_MESSAGE_LAYOUT(proto_SceneColorFrame, "1 data proto_SceneColor repeated, " + timestampField)),
    CaseName());

// Nested messages show both spellings: the C++ class joins the levels with underscores, while the
// descriptor and the type text in the layout join them with dots.
INSTANTIATE_TEST_SUITE_P(
    MotionCameraAndAudio, SchemaMessageTest,
    Values(SENVARA_MESSAGE_LAYOUT(proto_CameraImage,
                                  "1 format proto_CameraImage.format_t, 2 imageData bytes, 3 width uint32,"
                                  " 4 height uint32, 5 frameNumber uint64, 6 fps float, " +
                                      timestampField + "; enum format_t"),
           SENVARA_MESSAGE_LAYOUT(proto_IMU3Axis, "1 x float, 2 y float, 3 z float"),
           SENVARA_MESSAGE_LAYOUT(proto_IMU,
                                  "1 acc proto_IMU3Axis, 2 gyro proto_IMU3Axis, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_IMUFrame, "1 data proto_IMU repeated, " + timestampField),
           SENVARA_MESSAGE_LAYOUT(
               proto_WaveFormatExtensibleIEC61937,
               "1 waveFormatExtensible proto_WaveFormatExtensibleIEC61937.proto_WaveFormatExtensible,"
               " 2 encodedSamplesPerSec uint32, 3 encodedChannelCount uint32,"
               " 4 averageBytesPerSec uint32; message proto_WaveFormatExtensible"),
           SENVARA_MESSAGE_LAYOUT(
               proto_WaveFormatExtensibleIEC61937_proto_WaveFormatExtensible,
               "1 waveFormatEx"
               " proto_WaveFormatExtensibleIEC61937.proto_WaveFormatExtensible.proto_WaveFormatEx,"
               " 2 samples uint32, 3 channelMask uint32, 4 subFormat string;"
               " message proto_WaveFormatEx"),
           SENVARA_MESSAGE_LAYOUT(
               proto_WaveFormatExtensibleIEC61937_proto_WaveFormatExtensible_proto_WaveFormatEx,
               "1 formatTag uint32, 2 channels uint32, 3 samplesPerSec uint32,"
               " 4 avgBytesPerSec uint32, 5 blockAlign uint32, 6 bitsPerSample uint32"),
           SENVARA_MESSAGE_LAYOUT(
               proto_Audio,
               "1 buffer bytes, 2 waveFormatExtensibleIEC61937 proto_WaveFormatExtensibleIEC61937, " +
                   timestampField),
           SENVARA_MESSAGE_LAYOUT(proto_AudioFrame,
                                  "1 data proto_Audio repeated,"
                                  " 2 waveFormatExtensibleIEC61937 proto_WaveFormatExtensibleIEC61937, " +
                                      timestampField)),
    CaseName());

#undef SENVARA_MESSAGE_LAYOUT

// One case per enumeration; descriptor is the generated free function that returns the
// enumeration's descriptor.
struct EnumCase {
    std::string name;
    const EnumDescriptor* (*descriptor)();
    std::string values;
};

void PrintTo(const EnumCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemaEnumTest : public ::testing::TestWithParam<EnumCase> {};

TEST_P(SchemaEnumTest, DeclaresTheValuesInOrder) {
    const EnumDescriptor& enumeration = *GetParam().descriptor();
    // Compares the names, numbers and declaration order together in one string.
    EXPECT_EQ(GetParam().values, describeEnum(enumeration));
    // No aliases and no value options.
    EXPECT_EQ("", enumeration.options().ShortDebugString());
    // Checks each value separately and names the failing one in the output.
    for (int i = 0; i < enumeration.value_count(); ++i) {
        EXPECT_EQ("", enumeration.value(i)->options().ShortDebugString()) << enumeration.value(i)->name();
    }
}

// Pastes _descriptor onto the enumeration's C++ name, so proto_WhichEye becomes
// proto_WhichEye_descriptor, and stringizes the name for the case.
#define SENVARA_ENUM_VALUES(Enum, values) \
    EnumCase {                            \
#Enum, &Enum##_descriptor, values \
    }

// Several enumerations have gaps. Both result error types skip 2, the session and module signals
// step by 10, and CameraImage's format jumps from L8=9 to CUSTOM=100. The round-trip tests use
// such gaps as numbers a decoder must still keep.
INSTANTIATE_TEST_SUITE_P(
    Schemas, SchemaEnumTest,
    Values(SENVARA_ENUM_VALUES(proto_SessionControlSignal_SessionSignal,
                               "UNKNOWN=0 CONNECT=10 ACCEPT=20 REJECT=30 CLIENT_READY=40 FINALIZE=50"),
           SENVARA_ENUM_VALUES(proto_ModuleControlSignal_ModuleSignal,
                               "UNKNOWN=0 READY=10 STOP=20 WAKE=30 SLEEP=40"),
           SENVARA_ENUM_VALUES(proto_ConnectionStatusSignal_ConnectionStatus,
                               "INVALID=0 CONNECTED=1 DISCONNECTED=2"),
           SENVARA_ENUM_VALUES(proto_ConnectionInfo_ConnectionType, "UNKNOWN=0 CLIENT=1 MODULE=2"),
           SENVARA_ENUM_VALUES(proto_SubscriptionResult_SubscriptionResultType,
                               "UNKNOWN=0 REJECTED=1 PENDING=2 APPROVED=3"),
           SENVARA_ENUM_VALUES(proto_SubscriptionResult_SubscriptionResultErrorType,
                               "UNKNOWN_ERROR=0 SUCCESS_NO_ERROR=1 REJECTED_BY_USER_ERROR=3"
                               " SPECIFIED_VERSION_NOT_AVAILABLE_ERROR=4 MESSAGE_NOT_SUPPORTED=5"
                               " LEGACY_SUBSCRIPTION_NOT_CHECKED=6"),
           SENVARA_ENUM_VALUES(proto_SubscriptionAuth_SubscriptionAuthType,
                               "UNKNOWN=0 AUTH_REQUEST=1 AUTH_RESPONSE=2 QUERY_REQUEST=3 QUERY_RESPONSE=4"
                               " DELETE_REQUEST=5 DELETE_RESPONSE=6 IMPORT_REQUEST=7 IMPORT_RESPONSE=8"
                               " UPDATE_REQUEST=9"),
           SENVARA_ENUM_VALUES(proto_DataVaultAction_DataVaultActionType,
                               "UNKNOWN=0 START_RECORDING=1 STOP_RECORDING=2"),
           SENVARA_ENUM_VALUES(proto_DataVaultResult_DataVaultResultType,
                               "UNKNOWN=0 RECORDING_STARTED=1 RECORDING_START_REJECTED=2 RECORDING_STOPPED=3"
                               " RECORDING_STOP_REJECTED=4 RECORDING_ERROR=5"),
           SENVARA_ENUM_VALUES(proto_DataVaultResult_DataVaultResultErrorType,
                               "UNKNOWN_ERROR=0 SUCCESS_NO_ERROR=1 CONNECTION_FAILED_ERROR=3"
                               " CONNECTION_NEGOTIATING_ERROR=4 RECORDING_HAS_ALREADY_STARTED_ERROR=5"
                               " RECORDING_HAS_NOT_STARTED_ERROR=6 RECORDING_STOP_NO_PERMISSON_ERROR=7"),
           SENVARA_ENUM_VALUES(proto_CognitiveLoadInputFeature_TargetModel,
                               "UNKNOWN=0 EYE_TRACKING=1 EYE_TRACKING_PPG=2"),
           SENVARA_ENUM_VALUES(proto_WhichEye, "UNKNOWN=0 LEFT=1 RIGHT=2 BOTH=3"),
           SENVARA_ENUM_VALUES(proto_CameraImage_format_t,
                               "UNKNOWN=0 RGB888=1 YUY2=2 UYVY=3 YVYU=4 YUYV=5 AYUV=6 YV12=7 NV12=8 L8=9"
                               " CUSTOM=100")),
    CaseName());

#undef SENVARA_ENUM_VALUES

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
