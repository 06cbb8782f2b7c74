// Golden bytes of the heart-rate, PPG and cognitive-load schemas.
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/HeartRateVariability.pb.h"
#include "abi/schema/PPG.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Heart-rate cases. 72 is 0x48, which fits in seven bits, so a single varint byte follows tag 08.
INSTANTIATE_TEST_SUITE_P(HeartRate, GoldenBytesTest,
                         Values(golden<proto_HeartRate>(
                                    "Rate", [](auto& m) { m.set_rate(72); }, "08 48"),
                                golden<proto_HeartRate>(
                                    "RateWithEmptyTimestamp",
                                    [](auto& m) {
                                        m.set_rate(72);
                                        // The empty timestamp follows the rate because field 100
                                        // is written after field 1.
                                        m.mutable_timestamp();
                                    },
                                    "08 48 A2 06 00"),
                                golden<proto_HeartRateFrame>(
                                    "TwoSamplesAndTimestamp",
                                    [](auto& m) {
                                        // Each sample is its own length-delimited element: 60 is
                                        // 3C, so the sample is 08 3C, two bytes, wrapped as 0A 02.
                                        m.add_data()->set_rate(60);
                                        m.add_data()->set_rate(61);
                                        m.mutable_timestamp();
                                    },
                                    "0A 02 08 3C 0A 02 08 3D A2 06 00")),
                         CaseName());

// protobuf 3.21 writes a float field by its bits, so -0.0 is written and read back as -0.0.
INSTANTIATE_TEST_SUITE_P(HeartRateVariability, GoldenBytesTest,
                         Values(golden<proto_HeartRateVariability>(
                                    "Zeros",
                                    [](auto& m) {
                                        // Both zeros are defaults, so nothing is written. A -0.0
                                        // is different because its bits are not all zero.
                                        m.set_sdnn(0.0F);
                                        m.set_rmssd(0.0F);
                                    },
                                    ""),
                                golden<proto_HeartRateVariability>(
                                    "Sdnn", [](auto& m) { m.set_sdnn(1.0F); }, "0D 00 00 80 3F"),
                                golden<proto_HeartRateVariability>(
                                    "NegativeZeroSdnnIsWritten", [](auto& m) { m.set_sdnn(-0.0F); },
                                    "0D 00 00 00 80"),
                                golden<proto_HeartRateVariability>(
                                    "RmssdWithEmptyTimestamp",
                                    [](auto& m) {
                                        // rmssd is field 2, tag 15, and 2.0 is 0x40000000, written
                                        // 00 00 00 40.
                                        m.set_rmssd(2.0F);
                                        m.mutable_timestamp();
                                    },
                                    "15 00 00 00 40 A2 06 00")),
                         CaseName());

// Three values packed into one length-delimited field: 01, 02, and 300 as AC 02 (0x2C plus the
// continuation bit, then 300 >> 7 = 2). That is four bytes after 0A 04.
void fillThreeValues(proto_PPG& ppg) {
    ppg.add_values(1);
    ppg.add_values(2);
    ppg.add_values(300);
}

// The unpacked case writes each value under its own tag 08. A reader accepts either form for a
// packable repeated field and the expected re-encoding is packed. A single LED current packs as 12
// 01 05, and empty ledCurrents write nothing.
INSTANTIATE_TEST_SUITE_P(PPG, GoldenBytesTest,
                         Values(golden<proto_PPG>("PackedValues", fillThreeValues, "0A 04 01 02 AC 02"),
                                alsoDecodes<proto_PPG>("UnpackedValues", fillThreeValues,
                                                       "08 01 08 02 08 AC 02", "0A 04 01 02 AC 02"),
                                golden<proto_PPGFrame>(
                                    "LedCurrentsOnly", [](auto& m) { m.add_ledcurrents(5); }, "12 01 05"),
                                golden<proto_PPGFrame>(
                                    "OneSampleNoLedCurrents",
                                    [](auto& m) {
                                        // The sample holds 0A 01 07 and its A2 06 00 timestamp,
                                        // six bytes, so the frame writes 0A 06 before it.
                                        auto* sample = m.add_data();
                                        sample->add_values(7);
                                        sample->mutable_timestamp();
                                    },
                                    "0A 06 0A 01 07 A2 06 00")),
                         CaseName());

// dataState is field 3 here, hence tag 1A. In the input-feature message it is field 1, with tag
// 0A.
INSTANTIATE_TEST_SUITE_P(
    CognitiveLoad, GoldenBytesTest,
    Values(golden<proto_CognitiveLoad>(
               "DataStateOnly", [](auto& m) { m.set_datastate("ok"); }, "1A 02 6F 6B"),
           golden<proto_CognitiveLoad>(
               "EveryField",
               [](auto& m) {
                   // 0.5 is 0x3F000000, written 00 00 00 3F after tag 0D; the standard deviation
                   // 1.0 follows as 15 00 00 80 3F.
                   m.set_cognitiveload(0.5F);
                   m.set_standarddeviation(1.0F);
                   m.set_datastate("v");
                   // Three levels of nesting: seconds = 1 is 08 01, the systemTime timestamp wraps
                   // it as 0A 02, and startDataCollectTime, field 4, wraps that as 22 04.
                   m.mutable_startdatacollecttime()->mutable_systemtime()->set_seconds(1);
                   // An empty end time is still present and is written 2A 00.
                   m.mutable_enddatacollecttime();
                   m.mutable_timestamp();
               },
               "0D 00 00 00 3F 15 00 00 80 3F 1A 01 76 22 04 0A 02 08 01 2A 00 A2 06 00"),
           golden<proto_CognitiveLoad>(
               "NegativeZeroLoadIsWritten", [](auto& m) { m.set_cognitiveload(-0.0F); }, "0D 00 00 00 80")),
    CaseName());

// Shape 2 x 3 packs to 0A 02 02 03. The six floats 1.0 to 6.0 take 24 bytes, hence 12 18.
void fillTwoByThree(proto_nDimArrayFloat& array) {
    array.add_shape(2);
    array.add_shape(3);
    for (int value = 1; value <= 6; ++value) {
        array.add_valuesflat(static_cast<float>(value));
    }
}

// Used by the unpacked-floats case. Its wire gives each float tag 15 (field 2, 32-bit), and the
// expected re-encoding packs them as 12 08.
void fillTwoValues(proto_nDimArrayFloat& array) {
    array.add_valuesflat(1.0F);
    array.add_valuesflat(2.0F);
}

// A shape of -1 is sign-extended to 64 bits, so the int32 takes ten varint bytes and the packed
// length is 0A. EYE_TRACKING_PPG is 2, written under tag 28 for field 5.
INSTANTIATE_TEST_SUITE_P(
    CognitiveLoadInputFeature, GoldenBytesTest,
    Values(golden<proto_nDimArrayFloat>("TwoByThree", fillTwoByThree,
                                        "0A 02 02 03 12 18 00 00 80 3F 00 00 00 40 00 00 40 40"
                                        " 00 00 80 40 00 00 A0 40 00 00 C0 40"),
           golden<proto_nDimArrayFloat>(
               "NegativeShapeTakesTenBytes", [](auto& m) { m.add_shape(-1); },
               "0A 0A FF FF FF FF FF FF FF FF FF 01"),
           alsoDecodes<proto_nDimArrayFloat>("UnpackedValues", fillTwoValues, "15 00 00 80 3F 15 00 00 00 40",
                                             "12 08 00 00 80 3F 00 00 00 40"),
           golden<proto_CognitiveLoadInputFeature>(
               "TargetModelOnly",
               [](auto& m) { m.set_targetmodel(proto_CognitiveLoadInputFeature::EYE_TRACKING_PPG); },
               "28 02"),
           golden<proto_CognitiveLoadInputFeature>(
               "DataStateOnly", [](auto& m) { m.set_datastate("ok"); }, "0A 02 6F 6B"),
           golden<proto_CognitiveLoadInputFeature>(
               "EveryField",
               [](auto& m) {
                   m.set_datastate("d");
                   m.mutable_startdatacollecttime();
                   m.mutable_enddatacollecttime();
                   // features holds shape 0A 01 01 and one packed float, nine bytes in all, hence
                   // 22 09.
                   m.mutable_features()->add_shape(1);
                   // A single 0.0 inside a repeated field is still written, as 12 04 00 00 00 00,
                   // unlike a singular zero.
                   m.mutable_features()->add_valuesflat(0.0F);
                   // EYE_TRACKING is 1, written 28 01.
                   m.set_targetmodel(proto_CognitiveLoadInputFeature::EYE_TRACKING);
                   m.mutable_timestamp();
               },
               "0A 01 64 12 00 1A 00 22 09 0A 01 01 12 04 00 00 00 00"
               " 28 01 A2 06 00")),
    CaseName());

// Input features without their array read an empty one.
TEST(AbsentFeaturesTest, ReadAsAnEmptyArray) {
    // The input holds only targetModel = 2 and no features field.
    const auto feature = decodeAs<proto_CognitiveLoadInputFeature>("28 02");
    // Stops the test before the dereference below if no message came back.
    ASSERT_NE(nullptr, feature);
    EXPECT_FALSE(feature->has_features());
    // An absent message field reads as its default instance, so both arrays come back empty.
    EXPECT_EQ(0, feature->features().shape_size());
    EXPECT_EQ(0, feature->features().valuesflat_size());
}

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
