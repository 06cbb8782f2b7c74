/*
 * Tests the sensor-data converters toProto and fromProto between class types and generated
 * protobuf messages, on the edges where the two differ: camera format numbering, pupil depth,
 * expression maps with fixed keys, unknown enum values, unsigned shapes in signed fields, frames
 * with their samples, and bodies that are only a timestamp. The camera format mapping runs as two
 * parameterised suites, one per direction, because it is not symmetric.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "abi/serialization/SensorDataConversion.h"
#include "tests/abi/serialization/SampleMessages.h"
#include "tests/common/CaseNames.h"

namespace {

using namespace Qelt::Senvara::Abi;
using Qelt::Testing::sampleTimestamp;

// One pairing of a class format number with its wire number; the out and in suites read the pair
// in opposite directions.
struct FormatCase {
    std::int32_t classValue;
    std::int32_t wireValue;
};

// Lets gtest print a failing case as two numbers instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "class " << c.classValue << ", wire " << c.wireValue;
}

// Builds the case name from both numbers, so each instantiated case has a distinct name.
std::string formatCaseName(const testing::TestParamInfo<FormatCase>& info) {
    return "Class" + Qelt::Testing::caseNameOf(info.param.classValue) + "Wire" +
           Qelt::Testing::caseNameOf(info.param.wireValue);
}

class CameraFormatOut : public ::testing::TestWithParam<FormatCase> {};
class CameraFormatIn : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CameraFormatOut, TravelsAs) {
    CameraImage image;
    // Casting any int, values outside the enum included, lets unmapped inputs be tried.
    image.format = static_cast<CameraImage::Format>(GetParam().classValue);
    EXPECT_EQ(toProto(image).format(), GetParam().wireValue);
}

TEST_P(CameraFormatIn, ArrivesAs) {
    proto_CameraImage proto;
    proto.set_format(static_cast<proto_CameraImage_format_t>(GetParam().wireValue));
    CameraImage image;
    fromProto(proto, image);
    EXPECT_EQ(static_cast<std::int32_t>(image.format), GetParam().classValue);
}

// The custom format is 10 in the class and 100 on the wire; 1 to 9 are shared; anything else is 0.
INSTANTIATE_TEST_SUITE_P(Formats, CameraFormatOut,
                         ::testing::Values(FormatCase{10, 100}, FormatCase{1, 1}, FormatCase{9, 9},
                                           FormatCase{100, 0}, FormatCase{11, 0}, FormatCase{-1, 0}),
                         formatCaseName);
// On the way in, wire 10 is not the custom value and maps to 0, not to class 10, so 10 only
// round-trips as 100; unknown and negative numbers become 0 too.
INSTANTIATE_TEST_SUITE_P(Formats, CameraFormatIn,
                         ::testing::Values(FormatCase{10, 100}, FormatCase{8, 8}, FormatCase{0, 42},
                                           FormatCase{0, 10}, FormatCase{0, -3}),
                         formatCaseName);

TEST(EyeTrackingConversion, PupilPositionHasNoDepth) {
    proto_PupilPosition proto;
    proto.set_x(1);
    proto.set_y(2);
    // z is set only to show that reading drops it.
    proto.set_z(5);
    PupilPosition position;
    fromProto(proto, position);
    EXPECT_EQ(position, PupilPosition(1, 2));
    const proto_PupilPosition again = toProto(position);
    EXPECT_EQ(again.z(), 0);
    EXPECT_EQ(again.ByteSizeLong(), 10u);  // x and y: a tag and four bytes each
}

TEST(ExpressionConversion, DefaultTravelsAsZerosAndArrivesWithAllFourKeys) {
    Expression expression;
    const proto_Expression proto = toProto(expression);
    proto_Expression timestampOnly;
    *timestampOnly.mutable_timestamp() = proto.timestamp();
    EXPECT_EQ(proto.SerializeAsString(), timestampOnly.SerializeAsString());

    Expression arrived;
    arrived.blendshapes.clear();
    // Starting from a cleared blendshape map and a stale talking value of 9 shows that fromProto
    // replaces both maps rather than merging into them.
    arrived.macroExpressions = {{MacroExpression::talking, 9}};
    fromProto(proto, arrived);
    EXPECT_EQ(arrived.blendshapes, (std::map<ExpressionBlendshape, float>{{ExpressionBlendshape::none, 0}}));
    EXPECT_EQ(arrived.macroExpressions, (std::map<MacroExpression, float>{
                                            {MacroExpression::smiling, 0},
                                            {MacroExpression::frowning, 0},
                                            {MacroExpression::talking, 0},
                                        }));
}

TEST(ExpressionConversion, MissingKeyCannotBeSent) {
    Expression expression;
    expression.macroExpressions.erase(MacroExpression::talking);
    // A key missing from either map makes toProto throw std::out_of_range instead of sending a
    // zero.
    EXPECT_THROW(toProto(expression), std::out_of_range);
    Expression noBlendshape;
    noBlendshape.blendshapes.clear();
    EXPECT_THROW(toProto(noBlendshape), std::out_of_range);
}

TEST(CognitiveLoadInputFeatureConversion, TargetModelKeepsOnlyKnownValues) {
    CognitiveLoadInputFeature feature;
    // 3 names no TargetModel value; it goes out as 0, and a received 3 becomes UNKNOWN.
    feature.targetModel = static_cast<TargetModel>(3);
    EXPECT_EQ(toProto(feature).targetmodel(), 0);
    proto_CognitiveLoadInputFeature proto;
    proto.set_targetmodel(proto_CognitiveLoadInputFeature::EYE_TRACKING_PPG);
    fromProto(proto, feature);
    EXPECT_EQ(feature.targetModel, TargetModel::EYE_TRACKING_PPG);
    proto.set_targetmodel(static_cast<proto_CognitiveLoadInputFeature_TargetModel>(3));
    fromProto(proto, feature);
    EXPECT_EQ(feature.targetModel, TargetModel::UNKNOWN);
}

TEST(NDimArrayConversion, ShapeKeepsAll32Bits) {
    NDimArrayFloat array;
    array.shapes = {2, 3, 4294967295u};
    array.valuesFlat = {1, 2, 3, 4, 5, 6};
    const proto_nDimArrayFloat proto = toProto(array);
    // 4294967295 fits the signed 32-bit wire field only as -1 with the same bits; reading turns it
    // back into 4294967295.
    EXPECT_EQ(proto.shape(2), -1);
    NDimArrayFloat back;
    fromProto(proto, back);
    EXPECT_EQ(back, array);
}

TEST(FrameConversion, EmptyFrameTravelsWithItsTimestampOnly) {
    IMUFrame frame;
    frame.timestamp = sampleTimestamp(5);
    const proto_IMUFrame proto = toProto(frame);
    EXPECT_EQ(proto.data_size(), 0);
    // The timestamp sub-message is present even with no samples.
    EXPECT_TRUE(proto.has_timestamp());
    IMUFrame back;
    fromProto(proto, back);
    EXPECT_TRUE(back.data.empty());
    EXPECT_EQ(back.timestamp, frame.timestamp);
}

TEST(FrameConversion, SamplesArriveInOrderWithTheirOwnTimestamps) {
    SceneColorFrame frame = Qelt::Testing::sampleMessage<SceneColorFrame>();
    frame.data.push_back(Qelt::Testing::sampleSceneColor(60));
    // A sensor identity set on a sample is not carried: each received sample has the default
    // SensorInfo, while its timestamp does travel.
    frame.data[0].sensorInfo = SensorInfo("not", "in", "body");
    SceneColorFrame back;
    fromProto(toProto(frame), back);
    ASSERT_EQ(back.data.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_TRUE(back.data[index].isEqual(frame.data[index])) << index;
        EXPECT_EQ(back.data[index].timestamp, frame.data[index].timestamp) << index;
        EXPECT_EQ(back.data[index].sensorInfo, SensorInfo()) << index;
    }
}

TEST(FrameConversion, PpgLedCurrentsStayApartFromTheSamples) {
    PPGFrame frame({7, 8, 9});
    frame.data = {PPG({1}), PPG({2, 3})};
    const proto_PPGFrame proto = toProto(frame);
    EXPECT_EQ(std::vector<std::uint32_t>(proto.ledcurrents().begin(), proto.ledcurrents().end()),
              (std::vector<std::uint32_t>{7, 8, 9}));
    PPGFrame back;
    // Cleared first so the expected currents can only come from the wire, not from the
    // constructor.
    back.ledCurrents.clear();
    fromProto(proto, back);
    EXPECT_EQ(back.ledCurrents, (std::vector<std::uint32_t>{7, 8, 9}));
    ASSERT_EQ(back.data.size(), 2u);
    EXPECT_EQ(back.data[1].values, (std::vector<std::uint32_t>{2, 3}));
}

TEST(VSyncConversion, TimestampIsTheWholeBody) {
    VSync vsync;
    vsync.timestamp.hardwareTimeMicroSeconds = 7;
    const proto_VSync proto = toProto(vsync);
    proto_VSync timestampOnly;
    *timestampOnly.mutable_timestamp() = proto.timestamp();
    // Byte equality with a timestamp-only message shows VSync puts nothing else on the wire.
    EXPECT_EQ(proto.SerializeAsString(), timestampOnly.SerializeAsString());
    VSync back;
    fromProto(proto, back);
    EXPECT_EQ(back.timestamp, vsync.timestamp);
}

TEST(CognitiveLoadConversion, ZeroCollectionTimesStillTravel) {
    // A default CognitiveLoad still sends both collection times and the timestamp as present
    // sub-messages, though every count in them is zero.
    const proto_CognitiveLoad proto = toProto(CognitiveLoad());
    EXPECT_TRUE(proto.has_startdatacollecttime());
    EXPECT_TRUE(proto.has_enddatacollecttime());
    EXPECT_TRUE(proto.has_timestamp());
}

}  // namespace
