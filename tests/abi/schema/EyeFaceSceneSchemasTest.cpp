// Golden bytes of the eye-tracking, expression, facial-EMG, vertical-sync and scene-colour schemas.
#include "abi/schema/Expression.pb.h"
#include "abi/schema/EyeTracking.pb.h"
#include "abi/schema/FacialEMG.pb.h"
#include "abi/schema/SceneColor.pb.h"
#include "abi/schema/VSync.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

#include <limits>

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Works for any message that has set_x, set_y and set_z. It is used for the gaze and
// pupil-position sub-messages and for proto_EyeGaze itself. Each coordinate is a 4-byte
// little-endian float, for example 1 as 00 00 80 3F.
template <typename Point>
void setPoint(Point& point, float x, float y, float z) {
    point.set_x(x);
    point.set_y(y);
    point.set_z(z);
}

// Every float a different whole number, so that two swapped fields show in the bytes.
void fillEveryEyeTrackingField(proto_EyeTracking& m) {
    // The gazes are fields 1, 3 and 5 (0A, 1A, 2A), and their confidences are fields 2, 4 and 6
    // (15, 25, 35). Each gaze holds three 5-byte floats, giving length 0F = 15.
    setPoint(*m.mutable_leftgaze(), 1, 2, 3);
    m.set_leftgazeconfidence(0.5F);
    setPoint(*m.mutable_rightgaze(), 4, 5, 6);
    m.set_rightgazeconfidence(0.25F);
    setPoint(*m.mutable_combinedgaze(), 7, 8, 9);
    m.set_combinedgazeconfidence(0.75F);
    // The dilation fields are 13 to 16. Tags 6D, 75 and 7D still fit in one byte, but field 16
    // needs two, 85 01, because (16 << 3) | 5 = 133 exceeds 127.
    m.set_leftpupildilation(10);
    m.set_leftpupildilationconfidence(11);
    m.set_rightpupildilation(12);
    m.set_rightpupildilationconfidence(13);
    // leftPupilPosition is field 17, so its tag is 8A 01 and the sub-message takes 3 + 15 = 18
    // bytes.
    setPoint(*m.mutable_leftpupilposition(), 14, 15, 16);
    m.set_leftpupilpositionconfidence(17);
    setPoint(*m.mutable_rightpupilposition(), 18, 19, 20);
    m.set_rightpupilpositionconfidence(21);
    // The openness fields are 25 to 28, tags CD 01 to E5 01. Each float is written as a two-byte
    // tag plus four bytes.
    m.set_lefteyeopenness(22);
    m.set_lefteyeopennessconfidence(23);
    m.set_righteyeopenness(24);
    m.set_righteyeopennessconfidence(25);
}

// 159 bytes: six floats of 5 bytes, seven of 6, three gazes of 17, two pupil positions of 18.
const char* const everyEyeTrackingField =
    "0A 0F 0D 00 00 80 3F 15 00 00 00 40 1D 00 00 40 40"
    " 15 00 00 00 3F"
    " 1A 0F 0D 00 00 80 40 15 00 00 A0 40 1D 00 00 C0 40"
    " 25 00 00 80 3E"
    " 2A 0F 0D 00 00 E0 40 15 00 00 00 41 1D 00 00 10 41"
    " 35 00 00 40 3F"
    " 6D 00 00 20 41"
    " 75 00 00 30 41"
    " 7D 00 00 40 41"
    " 85 01 00 00 50 41"
    " 8A 01 0F 0D 00 00 60 41 15 00 00 70 41 1D 00 00 80 41"
    " 95 01 00 00 88 41"
    " 9A 01 0F 0D 00 00 90 41 15 00 00 98 41 1D 00 00 A0 41"
    " A5 01 00 00 A8 41"
    " CD 01 00 00 B0 41"
    " D5 01 00 00 B8 41"
    " DD 01 00 00 C0 41"
    " E5 01 00 00 C8 41";

// A sub-message that sets only x leaves y and z at zero, and zero is not written, so
// LeftPupilPositionXOnly holds a 5-byte body (8A 01 05).
INSTANTIATE_TEST_SUITE_P(
    EyeTracking, GoldenBytesTest,
    Values(golden<proto_EyeTracking>("Empty", {}, ""),
           golden<proto_EyeTracking>(
               "RightEyeOpennessConfidenceOnly", [](auto& m) { m.set_righteyeopennessconfidence(0.5F); },
               "E5 01 00 00 00 3F"),
           golden<proto_EyeTracking>(
               "LeftPupilPositionXOnly", [](auto& m) { m.mutable_leftpupilposition()->set_x(1.0F); },
               "8A 01 05 0D 00 00 80 3F"),
           golden<proto_EyeTracking>("EveryFieldButTimestamp", fillEveryEyeTrackingField,
                                     everyEyeTrackingField),
           golden<proto_EyeGaze>(
               "Gaze", [](auto& m) { setPoint(m, 1, 2, 3); }, "0D 00 00 80 3F 15 00 00 00 40 1D 00 00 40 40"),
           golden<proto_EyeTrackingFrame>("EmptyFrame", {}, ""),
           golden<proto_EyeTrackingFrame>(
               "TwoSamplesAndTimestamp",
               [](auto& m) {
                   // The data elements are field 1. The second add_data() adds an empty sample,
                   // still written as 0A 00, so the element count and order survive.
                   m.add_data()->set_leftgazeconfidence(1.0F);
                   m.add_data();
                   // Merely calling mutable_timestamp() makes the timestamp present. It is field
                   // 100: (100 << 3) | 2 = 802, which is the varint A2 06, followed by length 00.
                   m.mutable_timestamp();
               },
               "0A 05 15 00 00 80 3F 0A 00 A2 06 00")),
    CaseName());

// Expression places its fields far apart: smiling is field 500 (A5 1F), frowning 501 (AD 1F),
// talking 502 (B5 1F), none is field 1 (0D), and its own timestamp is field 1000 (C2 3E). The
// frame's timestamp is field 100 (A2 06).
INSTANTIATE_TEST_SUITE_P(Expression, GoldenBytesTest,
                         Values(golden<proto_Expression>(
                                    "SmilingOnly", [](auto& m) { m.set_smiling(1.0F); }, "A5 1F 00 00 80 3F"),
                                golden<proto_Expression>(
                                    "FrowningOnly", [](auto& m) { m.set_frowning(0.5F); },
                                    "AD 1F 00 00 00 3F"),
                                golden<proto_Expression>(
                                    "NoneTalkingAndTimestamp",
                                    [](auto& m) {
                                        m.set_none(1.0F);
                                        m.set_talking(2.0F);
                                        m.mutable_timestamp();
                                    },
                                    "0D 00 00 80 3F B5 1F 00 00 00 40 C2 3E 00"),
                                golden<proto_ExpressionFrame>("Empty", {}, ""),
                                golden<proto_ExpressionFrame>(
                                    "OneSampleAndTimestamp",
                                    [](auto& m) {
                                        m.add_data()->set_smiling(1.0F);
                                        m.mutable_timestamp();
                                    },
                                    "0A 06 A5 1F 00 00 80 3F A2 06 00")),
                         CaseName());

// As little-endian doubles, 1.0 is 00 … F0 3F and -2.5 is 00 … 04 C0. Packed together they give
// length 10 = 16 bytes.
void fillOneAndMinusTwoPointFive(proto_FacialEMG& m) {
    m.add_values(1.0);
    m.add_values(-2.5);
}

// A zero inside a repeated list is written, unlike a zero scalar. -0.0 differs from 0.0 only in
// its last byte, 80, which holds the sign bit. The re-encoding in GoldenBytesTest checks that this
// bit survives.
INSTANTIATE_TEST_SUITE_P(
    FacialEMG, GoldenBytesTest,
    Values(golden<proto_FacialEMG>("Empty", {}, ""),
           golden<proto_FacialEMG>("PackedValues", fillOneAndMinusTwoPointFive,
                                   "0A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 04 C0"),
           alsoDecodes<proto_FacialEMG>("UnpackedValues", fillOneAndMinusTwoPointFive,
                                        "09 00 00 00 00 00 00 F0 3F 09 00 00 00 00 00 00 04 C0",
                                        "0A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 04 C0"),
           golden<proto_FacialEMG>(
               "SingleZeroIsWritten", [](auto& m) { m.add_values(0.0); }, "0A 08 00 00 00 00 00 00 00 00"),
           golden<proto_FacialEMG>(
               "SingleNegativeZeroIsWritten", [](auto& m) { m.add_values(-0.0); },
               "0A 08 00 00 00 00 00 00 00 80"),
           golden<proto_FacialEMGFrame>("EmptyFrame", {}, ""),
           golden<proto_FacialEMGFrame>(
               "OneSampleAndTimestamp",
               [](auto& m) {
                   // The frame's field 1 wraps the whole sample: 0A 0A holds 0A 08 followed by the
                   // 8-byte double.
                   m.add_data()->add_values(1.0);
                   m.mutable_timestamp();
               },
               "0A 0A 0A 08 00 00 00 00 00 00 F0 3F A2 06 00")),
    CaseName());

// The timestamp is field 100 (A2 06). senvaraTime is field 3 inside it (1A), and seconds is field
// 1 (08) within that clock.
INSTANTIATE_TEST_SUITE_P(
    VSync, GoldenBytesTest,
    Values(golden<proto_VSync>("Empty", {}, ""),
           golden<proto_VSync>(
               "EmptyTimestamp", [](auto& m) { m.mutable_timestamp(); }, "A2 06 00"),
           golden<proto_VSync>(
               "SenvaraTime", [](auto& m) { m.mutable_timestamp()->mutable_senvaratime()->set_seconds(1); },
               "A2 06 04 1A 02 08 01")),
    CaseName());

// r, g, b and y are fields 1 to 4, each a 4-byte float. -0.0 and a quiet NaN are not zero, so they
// are written as their bit patterns, 00 00 00 80 and 00 00 C0 7F.
INSTANTIATE_TEST_SUITE_P(
    SceneColor, GoldenBytesTest,
    Values(golden<proto_Color>(
               "EveryComponent",
               [](auto& m) {
                   m.set_r(1);
                   m.set_g(2);
                   m.set_b(3);
                   m.set_y(4);
               },
               "0D 00 00 80 3F 15 00 00 00 40 1D 00 00 40 40 25 00 00 80 40"),
           golden<proto_Color>(
               "NegativeZeroRedIsWritten", [](auto& m) { m.set_r(-0.0F); }, "0D 00 00 00 80"),
           golden<proto_Color>(
               "NanRedIsWritten", [](auto& m) { m.set_r(std::numeric_limits<float>::quiet_NaN()); },
               "0D 00 00 C0 7F"),
           golden<proto_EyeSceneColors>(
               "AmbientRedAndEmptyFoveal",
               [](auto& m) {
                   // ambient is field 1 and foveal is field 2. An empty foveal that has been
                   // touched through mutable_ is still written as 12 00.
                   m.mutable_ambient()->set_r(1);
                   m.mutable_foveal();
               },
               "0A 05 0D 00 00 80 3F 12 00"),
           golden<proto_SceneColor>(
               "EmptySubMessages",
               [](auto& m) {
                   // The left side holds an empty ambient (0A 02 0A 00), and right and timestamp
                   // are present but empty. Each is written as tag plus 00.
                   m.mutable_left()->mutable_ambient();
                   m.mutable_right();
                   m.mutable_timestamp();
               },
               "0A 02 0A 00 12 00 A2 06 00"),
           golden<proto_SceneColorFrame>(
               "ThreeSamplesInOrder",
               [](auto& m) {
                   // Each add_data() appends a new element, and they are written in insertion
                   // order. The third shows systemTime as field 1 of the timestamp (0A 02 08 03).
                   m.add_data()->mutable_left()->mutable_ambient()->set_r(1);
                   m.add_data()->mutable_right()->mutable_foveal()->set_g(2);
                   m.add_data()->mutable_timestamp()->mutable_systemtime()->set_seconds(3);
               },
               "0A 09 0A 07 0A 05 0D 00 00 80 3F"
               " 0A 09 12 07 12 05 15 00 00 00 40"
               " 0A 07 A2 06 04 0A 02 08 03")),
    CaseName());

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
