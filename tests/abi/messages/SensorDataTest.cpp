/*
 * Tests the value semantics of the sensor-data message classes and of frames, which hold a vector
 * of samples in data. Covered are how == and isEqual differ, how floating-point fields compare,
 * what default construction leaves in each member, how a version set on a frame spreads to its
 * samples, and how audio samples and frames share one wave-format object. Each case builds
 * messages directly, changes one field and compares the result against an untouched copy. For
 * frames the tests pin down a split: == looks at the common part, while isEqual looks at the
 * samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "abi/messages/MessageClassList.h"

// Equality, versions and sharing of the sensor-data messages and their frames.
namespace {

using namespace Qelt::Senvara::Abi;

// Under IEEE 754 a quiet NaN compares unequal to everything, itself included.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// ---- Exact floating-point equality ------------------------------------------------------------------

struct NanCase {
    std::string name;
    // Builds a message with one NaN field and returns whether it compared equal to its copy; every
    // case expects false.
    std::function<bool()> equalsItsCopy;
};

std::ostream& operator<<(std::ostream& out, const NanCase& nanCase) {
    return out << nanCase.name;
}

// A sample with a NaN in one field, compared with its copy as a whole and field by field.
template <typename T>
std::function<bool()> sampleWithNan(std::function<void(T&)> setNan) {
    // The lambda captures setNan by value so it outlives the call that built it. The copy is taken
    // after the NaN is set.
    return [setNan] {
        T sample;
        setNan(sample);
        const T copy(sample);
        // True if either form of equality holds, so a false result means both == and isEqual saw
        // the NaN.
        return copy == sample || copy.isEqual(sample);
    };
}

// A record with a NaN in one field, compared with its copy.
template <typename T>
std::function<bool()> recordWithNan(std::function<void(T&)> setNan) {
    return [setNan] {
        T record;
        setNan(record);
        const T copy(record);
        return copy == record;
    };
}

class NanIsNeverEqual : public ::testing::TestWithParam<NanCase> {};

TEST_P(NanIsNeverEqual, NotEvenToItsOwnCopy) {
    EXPECT_FALSE(GetParam().equalsItsCopy());
}

// Puts a NaN in plain float fields, a float vector, a map value, nested structs and, for
// FacialEMG, a double vector. FrameSample puts it in a sample inside a frame and tests isEqual,
// because frame == compares only the common part.
const NanCase nanCases[] = {
    {"HeartRateVariability", sampleWithNan<HeartRateVariability>([](auto& m) { m.sdnn = notANumber; })},
    {"CognitiveLoad", sampleWithNan<CognitiveLoad>([](auto& m) { m.standardDeviation = notANumber; })},
    {"InputFeatureValue", sampleWithNan<CognitiveLoadInputFeature>([](auto& m) {
         m.features.valuesFlat = {1, notANumber};
     })},
    {"EyeTrackingGaze", sampleWithNan<EyeTracking>([](auto& m) { m.combinedGaze.y = notANumber; })},
    {"EyeTrackingOpenness",
     sampleWithNan<EyeTracking>([](auto& m) { m.rightEyeOpennessConfidence = notANumber; })},
    {"ExpressionWeight",
     sampleWithNan<Expression>([](auto& m) { m.macroExpressions[MacroExpression::frowning] = notANumber; })},
    {"FacialEmgValue",
     sampleWithNan<FacialEMG>([](auto& m) { m.values = {std::numeric_limits<double>::quiet_NaN()}; })},
    {"SceneColorComponent", sampleWithNan<SceneColor>([](auto& m) { m.left.ambient.g = notANumber; })},
    {"CameraImageFps", sampleWithNan<CameraImage>([](auto& m) { m.fps = notANumber; })},
    {"ImuAxis", sampleWithNan<IMU>([](auto& m) { m.acc.y = notANumber; })},
    {"FrameSample",
     [] {
         IMUFrame frame;
         frame.data.emplace_back();
         frame.data.back().gyro.x = notANumber;
         const IMUFrame copy(frame);
         return copy.isEqual(frame);
     }},
    {"NDimArrayFloat", recordWithNan<NDimArrayFloat>([](auto& r) { r.valuesFlat = {notANumber}; })},
    {"EyeGaze", recordWithNan<EyeGaze>([](auto& r) { r.x = notANumber; })},
    {"PupilPosition", recordWithNan<PupilPosition>([](auto& r) { r.y = notANumber; })},
    {"Color", recordWithNan<Color>([](auto& r) { r.y = notANumber; })},
    {"Imu3AxisValues", recordWithNan<IMU3AxisValues>([](auto& r) { r.z = notANumber; })},
};

INSTANTIATE_TEST_SUITE_P(SensorData, NanIsNeverEqual, ::testing::ValuesIn(nanCases),
                         [](const auto& info) { return info.param.name; });

// Values compare with ==, so -0.0 equals 0.0 although the bits differ. This also means the default
// sdnn is zero.
TEST(FloatEquality, ComparesValuesNotBitPatterns) {
    HeartRateVariability positiveZero;
    HeartRateVariability negativeZero;
    negativeZero.sdnn = -0.0F;
    EXPECT_TRUE(positiveZero == negativeZero);

    FacialEMG emg({0.0});
    EXPECT_TRUE(emg.isEqual(FacialEMG({-0.0})));
}

// ---- Defaults ---------------------------------------------------------------------------------------

// Built over memory that holds garbage, so a member left without a value shows.
template <typename T, typename Check>
void checkBuiltOverGarbage(Check check) {
    // alignas matches T's alignment, so placement new is valid on this stack buffer.
    alignas(T) unsigned char storage[sizeof(T)];
    std::memset(storage, 0xA5, sizeof storage);
    // Placement new without parentheses default-initialises, so a member with no initializer keeps
    // the 0xA5 bytes instead of becoming zero.
    T* object = new (storage) T;
    check(*object);
    // An object made with placement new needs its destructor called by hand. The storage itself
    // goes away with the stack frame.
    object->~T();
}

TEST(Defaults, HeartRateRateIsZero) {
    checkBuiltOverGarbage<HeartRate>([](const HeartRate& heartRate) { EXPECT_EQ(heartRate.rate, 0U); });
}

TEST(Defaults, EveryNumberOfTheAudioFormatIsZero) {
    checkBuiltOverGarbage<WaveFormatExtensibleIEC61937>([](const WaveFormatExtensibleIEC61937& format) {
        // Every number of the nested formats is expected to be 0, and the sub-format text empty.
        EXPECT_EQ(format, WaveFormatExtensibleIEC61937(
                              WaveFormatExtensible(WaveFormatEx(0, 0, 0, 0, 0, 0), 0, 0, ""), 0, 0, 0));
    });
}

TEST(Defaults, ExpressionHoldsEveryNamedKeyWithWeightZero) {
    const Expression expression;
    // A default Expression carries one blendshape entry, none, plus all three macro expressions,
    // each with weight 0.
    const std::map<ExpressionBlendshape, float> blendshapes{{ExpressionBlendshape::none, 0.0F}};
    const std::map<MacroExpression, float> macros{{MacroExpression::smiling, 0.0F},
                                                  {MacroExpression::frowning, 0.0F},
                                                  {MacroExpression::talking, 0.0F}};
    EXPECT_EQ(expression.blendshapes, blendshapes);
    EXPECT_EQ(expression.macroExpressions, macros);
}

TEST(Defaults, PpgFrameHasOneLedCurrentOfZero) {
    const PPGFrame frame;
    // The default frame has a single LED current of 0, not an empty vector.
    EXPECT_EQ(frame.ledCurrents, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(frame.data.empty());
}

// ---- Equality rules of single samples ---------------------------------------------------------------

TEST(SampleEquality, ExtraExpressionEntryMakesItUnequal) {
    Expression withExtra;
    // A key missing from the default map makes the maps differ in size. Both operand orders are
    // checked, so neither side can skip the extra entry.
    withExtra.blendshapes[static_cast<ExpressionBlendshape>(5)] = 0.5F;
    EXPECT_FALSE(withExtra == Expression());
    EXPECT_FALSE(Expression() == withExtra);
}

TEST(SampleEquality, FieldsLeftOutOfTheTextStillCount) {
    CognitiveLoad load;
    CognitiveLoad otherState(load);
    // dataState and fps do not appear in toString, so the texts match while == still tells the
    // values apart.
    otherState.dataState = "other";
    EXPECT_FALSE(otherState == load);
    EXPECT_EQ(otherState.toString(), load.toString());

    CameraImage image;
    CameraImage otherFps(image);
    otherFps.fps = 30;
    EXPECT_FALSE(otherFps == image);
    EXPECT_EQ(otherFps.toString(), image.toString());
}

TEST(SampleEquality, VSyncDiffersOnlyThroughItsCommonPart) {
    VSync first;
    VSync second;
    // VSync's == compares the timestamp, while isEqual ignores it and finds the two equal.
    second.timestamp.hardwareTimeMicroSeconds = 1;
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first.isEqual(second));
}

TEST(SampleEquality, NDimArrayShapesCount) {
    NDimArrayFloat twoByThree;
    twoByThree.shapes = {2, 3};
    NDimArrayFloat threeByTwo;
    threeByTwo.shapes = {3, 2};
    EXPECT_FALSE(twoByThree == threeByTwo);
}

TEST(SampleEquality, SamplesOfDifferentClassesAreNeverEqual) {
    // Each call compares objects of different classes, in both directions for PPG and PPGFrame,
    // and must report unequal.
    EXPECT_FALSE(HeartRate().isEqual(PPG()));
    EXPECT_FALSE(PPG().isEqual(PPGFrame()));
    EXPECT_FALSE(PPGFrame().isEqual(PPG()));
}

// ---- Frames -----------------------------------------------------------------------------------------

TEST(Frames, EqualityComparesTheCommonPartAndIsEqualTheSamples) {
    PPGFrame first;
    first.data = {PPG({1}), PPG({2})};
    PPGFrame otherHeader(first);
    // Changing sensorInfo, timestamp and version leaves isEqual true and makes == false. Changing
    // a sample's values below does the reverse.
    otherHeader.sensorInfo = SensorInfo("d", "s", "finger");
    otherHeader.timestamp.systemTimeMicroSeconds = 5;
    otherHeader.setVersion(MessageVersion("1.0.1"));

    EXPECT_TRUE(first.isEqual(otherHeader));
    EXPECT_FALSE(first == otherHeader);

    PPGFrame otherSamples(first);
    otherSamples.data.back().values = {3};
    EXPECT_TRUE(first == otherSamples);
    EXPECT_FALSE(first.isEqual(otherSamples));
}

TEST(Frames, SamplesCompareByTheirOwnFieldsOnly) {
    FacialEMGFrame first;
    first.data = {FacialEMG({1}), FacialEMG({2})};
    FacialEMGFrame second(first);
    // Frame isEqual ignores each sample's sensorInfo, timestamp and version and compares only the
    // sample's own fields.
    second.data[0].sensorInfo = SensorInfo("d", "s", "cheek");
    second.data[1].timestamp.hardwareTimeMicroSeconds = 9;
    second.data[1].setVersion(MessageVersion("3.0.0"));
    EXPECT_TRUE(first.isEqual(second));
}

TEST(Frames, OneMoreSampleMakesThemUnequal) {
    SceneColorFrame two;
    two.data.resize(2);
    SceneColorFrame three(two);
    three.data.emplace_back();
    // A frame with one extra sample is unequal in both directions, while two empty frames are
    // equal.
    EXPECT_FALSE(two.isEqual(three));
    EXPECT_FALSE(three.isEqual(two));
    EXPECT_TRUE(SceneColorFrame().isEqual(SceneColorFrame()));
}

TEST(Frames, DifferentFrameClassesAreUnequalWithoutABadCast) {
    const PPGFrame ppg;
    const FacialEMGFrame emg;
    // isEqual must tell frame classes apart before treating the argument as its own type.
    EXPECT_FALSE(ppg.isEqual(emg));
    EXPECT_FALSE(emg.isEqual(ppg));
    EXPECT_FALSE(IMUFrame().isEqual(AudioFrame()));
}

TEST(Frames, AddedMembersTakeNoPartInEquality) {
    // Frame members beyond the common part and data, such as LED currents and the wave format,
    // play no part in == or isEqual.
    PPGFrame currents12({1, 2});
    PPGFrame currents3({3});
    currents12.data = {PPG({4})};
    currents3.data = {PPG({4})};
    EXPECT_TRUE(currents12.isEqual(currents3));
    EXPECT_TRUE(currents12 == currents3);

    AudioFrame withFormat(std::make_shared<WaveFormatExtensibleIEC61937>());
    AudioFrame withoutFormat;
    withFormat.data = {Audio({1}, nullptr)};
    withoutFormat.data = {Audio({1}, nullptr)};
    EXPECT_TRUE(withFormat.isEqual(withoutFormat));
    EXPECT_TRUE(withFormat == withoutFormat);
}

TEST(Frames, VersionSetOnTheFrameReachesEverySampleHeldThen) {
    EyeTrackingFrame frame;
    frame.data.resize(3);
    // setVersion copies the version into the samples present at that moment. A sample added later
    // keeps its default 1.0.0.
    frame.setVersion(MessageVersion("1.0.2"));

    EXPECT_EQ(frame.getVersion().toString(), "1.0.2");
    for (const EyeTracking& sample : frame.data) {
        EXPECT_EQ(sample.getVersion().toString(), "1.0.2");
    }

    frame.data.emplace_back();
    EXPECT_EQ(frame.data.back().getVersion().toString(), "1.0.0");
}

TEST(Frames, VersionSetThroughTheBaseReachesTheSamplesToo) {
    IMUFrame frame;
    frame.data.resize(2);
    IVersioned& versioned = frame;
    // Called through the IVersioned reference, the frame's override still runs and updates the
    // samples, so setVersion dispatches virtually.
    versioned.setVersion(MessageVersion("1.0.1"));
    EXPECT_EQ(frame.data[0].getVersion().toString(), "1.0.1");
    EXPECT_EQ(frame.data[1].getVersion().toString(), "1.0.1");
}

TEST(Frames, CopyKeepsTheVersionOfEverySample) {
    ExpressionFrame frame;
    frame.data.resize(2);
    frame.data[0].setVersion(MessageVersion("1.2.0"));
    frame.data[1].setVersion(MessageVersion("1.3.0"));

    // The copy has the frame's default version 1.0.0, but each sample keeps the version set on it.
    const ExpressionFrame copy(frame);
    EXPECT_EQ(copy.getVersion().toString(), "1.0.0");
    EXPECT_EQ(copy.data[0].getVersion().toString(), "1.2.0");
    EXPECT_EQ(copy.data[1].getVersion().toString(), "1.3.0");
}

// ---- Audio formats ----------------------------------------------------------------------------------

TEST(AudioFormat, ComparesByValueAndNullOnlyEqualsNull) {
    const std::vector<std::uint8_t> bytes{1, 2};
    // Two separate format objects with equal contents make the samples equal, so the pointers are
    // compared by what they point to.
    const Audio withFormat(bytes, std::make_shared<WaveFormatExtensibleIEC61937>());
    const Audio withEqualFormat(bytes, std::make_shared<WaveFormatExtensibleIEC61937>());
    const Audio withoutFormat(bytes, nullptr);

    EXPECT_TRUE(withFormat == withEqualFormat);
    EXPECT_TRUE(withoutFormat == Audio(bytes, nullptr));
    EXPECT_FALSE(withFormat == withoutFormat);
    EXPECT_FALSE(withoutFormat == withFormat);

    Audio withOtherFormat(withFormat);
    // A fresh object with a different subFormat breaks equality without touching the original's
    // format.
    withOtherFormat.waveFormat = std::make_shared<WaveFormatExtensibleIEC61937>();
    withOtherFormat.waveFormat->waveFormatExtensible.subFormat = "float";
    EXPECT_FALSE(withOtherFormat == withFormat);
}

TEST(AudioFormat, CopiesShareOneFormatObject) {
    const Audio source({1}, std::make_shared<WaveFormatExtensibleIEC61937>());
    const Audio copy(source);
    ASSERT_EQ(copy.waveFormat, source.waveFormat);

    // The const on copy does not reach through shared_ptr, so a write through copy changes the
    // object that source also points to.
    copy.waveFormat->encodedChannelCount = 6;
    EXPECT_EQ(source.waveFormat->encodedChannelCount, 6U);
}

TEST(AudioFormat, FrameAndItsSamplesShareOneFormatObjectAcrossCopies) {
    const auto format = std::make_shared<WaveFormatExtensibleIEC61937>();
    AudioFrame frame(format);
    frame.data = {Audio({1}, format), Audio({2}, format)};

    const AudioFrame copy(frame);
    EXPECT_EQ(copy.waveFormat, format);
    EXPECT_EQ(copy.data[0].waveFormat, format);
    EXPECT_EQ(copy.data[1].waveFormat, format);
    // The owners of format are the local, frame.waveFormat, the frame's two samples,
    // copy.waveFormat and the copy's two samples: 1 + 3 + 3 = 7. So copying the frame added
    // references and no new objects.
    EXPECT_EQ(format.use_count(), 7);

    // A write through the original handle is seen through the copy's sample.
    format->waveFormatExtensible.samples = 24;
    EXPECT_EQ(copy.data[1].waveFormat->waveFormatExtensible.samples, 24);
}

}  // namespace
