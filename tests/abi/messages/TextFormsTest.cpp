/*
 * Checks, case by case, the exact text each message class writes to an output stream. Each
 * TextCase pairs a name with a function that builds a value and renders it through written, and
 * with the full expected string. TextForms runs one comparison per case, and the instantiation
 * names each run after the case's name, so names must be unique valid gtest names. The shared
 * strings at the top hold text that repeats across cases: the default sensor info, a zero
 * timestamp and the header of an empty frame. Two further tests check the TextForm writer and the
 * ValueTexts lookup directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "abi/messages/MessageClassList.h"

// Exact text forms, where the format is easy to get wrong. Every text is written into a stream whose
// flags are set to hexadecimal and two fixed digits: none of that may reach the text.
namespace {

using namespace Qelt::Senvara::Abi;

// Text of a default SensorInfo: every field is empty, so each label is followed directly by its
// separator.
const std::string defaultSensorInfo = "SensorInfo: (deviceId: SensorDeviceId: (id: , subId: ), location: )";
const std::string zeroTimestamp =
    "Timestamp: (SystemTimeMicroSeconds=0, HardwareTimeMicroSeconds=0, SenvaraTimeMicroSeconds=0)";
// Header every frame case starts with: sensor info, then timestamp, each followed by one blank.
// Frames with samples append each sample followed by a blank.
const std::string emptyFrame = "DataFrame: " + defaultSensorInfo + " " + zeroTimestamp + " ";
// A fixed identifier text, used to check that ConnectionInfoQuery joins the connection name and
// this identifier with an underscore.
const std::string someUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

template <typename T>
std::string written(const T& value) {
    std::ostringstream out;
    // If these flags leaked into a type's text, 10 would appear as a and 0.5 as 0.50, so any case
    // relying on default formatting would fail.
    out << std::hex << std::fixed << std::setprecision(2);
    out << value;
    return out.str();
}

// One table row. name becomes the test name. text runs inside the test body, so a throw is
// reported against this case. expected is compared as a whole string.
struct TextCase {
    std::string name;
    std::function<std::string()> text;
    std::string expected;
};

// Lets gtest print a failing parameter as its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const TextCase& textCase) {
    return out << textCase.name;
}

// Gives each of the 26 numbers a distinct value in assignment order, so the expected text reveals
// the print order. The pupil positions print before the combined gaze even though the combined
// gaze is assigned first.
EyeTracking numberedEyeTracking() {
    EyeTracking eye;
    eye.leftGaze = EyeGaze(1, 2, 3);
    eye.leftGazeConfidence = 4;
    eye.rightGaze = EyeGaze(5, 6, 7);
    eye.rightGazeConfidence = 8;
    eye.combinedGaze = EyeGaze(9, 10, 11);
    eye.combinedGazeConfidence = 12;
    eye.leftPupilDilation = 13;
    eye.leftPupilDilationConfidence = 14;
    eye.rightPupilDilation = 15;
    eye.rightPupilDilationConfidence = 16;
    eye.leftPupilPosition = PupilPosition(17, 18);
    eye.leftPupilPositionConfidence = 19;
    eye.rightPupilPosition = PupilPosition(20, 21);
    eye.rightPupilPositionConfidence = 22;
    eye.leftEyeOpenness = 23;
    eye.leftEyeOpennessConfidence = 24;
    eye.rightEyeOpenness = 25;
    eye.rightEyeOpennessConfidence = 26;
    return eye;
}

// Every field gets a distinct non-zero value, so each can be found by position in
// someWaveFormatText.
std::shared_ptr<WaveFormatExtensibleIEC61937> someWaveFormat() {
    return std::make_shared<WaveFormatExtensibleIEC61937>(
        WaveFormatExtensible(WaveFormatEx(10, 2, 48000, 192000, 4, 16), 65535, 3, "PCM"), 1, 2, 3);
}

// Expected text for someWaveFormat. Note the blank after each '=' and after the opening
// parenthesis of waveFormatEx, and the nested texts inside parentheses.
const std::string someWaveFormatText =
    "WaveFormatExtensibleIEC61937: (WaveFormatExtensible: (waveFormatEx: ( formatTag= 10 channels= 2 "
    "samplesPerSec= 48000 avgBytesPerSec= 192000 blockAlign= 4 bitsPerSample= 16) samples= 65535 "
    "channelMask= 3 subFormat= PCM) encodedSamplesPerSec= 1 encodedChannelCount= 2 averageBytesPerSec= 3)";

// Empty fixture; TEST_P needs a class that carries the parameter type.
class TextForms : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextForms, AreExact) {
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// Cases named Default fix the text of a default-constructed value; the others set one unusual
// value and show where it lands.
const TextCase textCases[] = {
    // Eye, face and scene.
    {"EyeTrackingDefault", [] { return written(EyeTracking()); },
     "Eye Tracking: [ Left Eye Gaze: [0, 0, 0], Confidence: 0\n"
     "Right Eye Gaze: [0, 0, 0], Confidence: 0\n"
     "Left Pupil Position: [0, 0], Confidence: 0\n"
     "Right Pupil Position: [0, 0], Confidence: 0\n"
     "Combined Eye Gaze: [0, 0, 0], Confidence: 0\n"
     "Left Pupil Dilation: 0, Confidence: 0\n"
     "Right Pupil Dilation: 0, Confidence: 0\n"
     "Left Openness: 0, Confidence: 0\n"
     "Right Openness: 0, Confidence: 0 ]\n"},
    {"EyeTrackingLinesInTheirOwnOrder", [] { return written(numberedEyeTracking()); },
     "Eye Tracking: [ Left Eye Gaze: [1, 2, 3], Confidence: 4\n"
     "Right Eye Gaze: [5, 6, 7], Confidence: 8\n"
     "Left Pupil Position: [17, 18], Confidence: 19\n"
     "Right Pupil Position: [20, 21], Confidence: 22\n"
     "Combined Eye Gaze: [9, 10, 11], Confidence: 12\n"
     "Left Pupil Dilation: 13, Confidence: 14\n"
     "Right Pupil Dilation: 15, Confidence: 16\n"
     "Left Openness: 23, Confidence: 24\n"
     "Right Openness: 25, Confidence: 26 ]\n"},
    {"ExpressionDefault", [] { return written(Expression()); },
     "Expression:\n-Blendshapes-\nnone:0\n-Macro Expressions-\nsmiling:0\nfrowning:0\ntalking:0\n" +
         defaultSensorInfo + " 1.0.0 " + zeroTimestamp},
    {"ExpressionKeyWithoutName",
     [] {
         // Keys 5 and -1 are cast into the enums without a listed name; the expected text shows
         // they print with an empty name before the colon.
         Expression expression;
         expression.blendshapes[static_cast<ExpressionBlendshape>(5)] = 0.5F;
         // The default none blendshape and the three macro entries stay in the text, and the -1
         // macro entry prints before smiling.
         expression.macroExpressions[static_cast<MacroExpression>(-1)] = 0.25F;
         return written(expression);
     },
     "Expression:\n-Blendshapes-\nnone:0\n:0.5\n-Macro "
     "Expressions-\n:0.25\nsmiling:0\nfrowning:0\ntalking:0\n" +
         defaultSensorInfo + " 1.0.0 " + zeroTimestamp},
    {"FacialEmgSixDigits",
     [] {
         // 0.123456789 must print as 0.123457, six significant digits in the general format, not
         // as 0.12 under the caller's fixed precision.
         return written(FacialEMG({0.123456789, 2}));
     },
     "Facial EMG: [0.123457, 2]"},
    {"FacialEmgEmpty", [] { return written(FacialEMG()); }, "Facial EMG: []"},
    {"SceneColorTrailingBlank", [] { return written(SceneColor()); },
     "SceneColor [Left: [AmbientColor: [Color: [0,0,0,0]] FovealColor: [Color: [0,0,0,0]]] "
     "Right: [AmbientColor: [Color: [0,0,0,0]] FovealColor: [Color: [0,0,0,0]]]] "},
    {"SceneColorComponents",
     [] {
         // Only the left eye gets colors. Components are comma-separated without blanks, and the
         // whole text ends with a blank.
         return written(SceneColor(EyeSceneColors(Color(1, 2, 3, 4), Color(5, 6, 7, 8)), EyeSceneColors()));
     },
     "SceneColor [Left: [AmbientColor: [Color: [1,2,3,4]] FovealColor: [Color: [5,6,7,8]]] "
     "Right: [AmbientColor: [Color: [0,0,0,0]] FovealColor: [Color: [0,0,0,0]]]] "},
    {"VSyncNegativeHardwareTime",
     [] {
         VSync vsync;
         // System time 7 is set so the case proves that only the hardware clock appears. The -5
         // shows that the sign survives the hex flag.
         vsync.timestamp.systemTimeMicroSeconds = 7;
         vsync.timestamp.hardwareTimeMicroSeconds = -5;
         return written(vsync);
     },
     "VSync: [-5]"},

    // Frames.
    {"EmptyFrame", [] { return written(IMUFrame()); }, emptyFrame},
    {"FrameWithSamplesNoVersion",
     [] {
         FacialEMGFrame frame;
         frame.data = {FacialEMG({1}), FacialEMG({2})};
         // Setting version 1.0.7 does not change a frame's text: the expected output is the
         // empty-frame header plus the samples, with no version.
         frame.setVersion(MessageVersion("1.0.7"));
         return written(frame);
     },
     emptyFrame + "Facial EMG: [1] Facial EMG: [2] "},
    {"PpgFrameDefault", [] { return written(PPGFrame()); }, emptyFrame + "LEDCurrents: [0 ] "},
    {"PpgFrameWithSamplesAndCurrents",
     [] {
         // The constructor argument fills the LED currents, which print after the samples, each
         // followed by a blank. The default frame shows a single 0 current.
         PPGFrame frame({5, 6});
         frame.data.push_back(PPG({1, 2}));
         return written(frame);
     },
     emptyFrame + "PPG: [1, 2] LEDCurrents: [5 6 ] "},

    // Physiological.
    {"HeartRateLargestRate",
     [] {
         HeartRate heartRate;
         // The largest uint32 prints in decimal, so neither the hex flag nor a signed conversion
         // applies.
         heartRate.rate = std::numeric_limits<std::uint32_t>::max();
         return written(heartRate);
     },
     "Heart Rate: (4294967295)"},
    {"HeartRateVariabilityGeneralFormat",
     [] {
         HeartRateVariability variability;
         variability.sdnn = 0.1F;
         // The general format with six significant digits turns 0.1F into 0.1 and 1234567 into
         // 1.23457e+06.
         variability.rmssd = 1234567;
         return written(variability);
     },
     "Heart Rate Variability: (sdnn 0.1, rmssd 1.23457e+06)"},
    {"PpgValues",
     [] {
         return written(PPG({1, 2, 3}));
     },
     "PPG: [1, 2, 3]"},
    {"PpgEmpty", [] { return written(PPG()); }, "PPG: []"},
    {"CognitiveLoadDefault", [] { return written(CognitiveLoad()); },
     "CognitiveLoad: (Prediction: 0, Standard Deviation: 0, Message Version: 1.1.0)"},
    {"CognitiveLoadCarriedVersion",
     [] {
         CognitiveLoad load;
         load.cognitiveLoad = 2.5F;
         load.standardDeviation = 0.125F;
         // Unlike a frame, this message prints a version it was given. The default case shows
         // 1.1.0 when none is set.
         load.setVersion(MessageVersion("1.0.0"));
         return written(load);
     },
     "CognitiveLoad: (Prediction: 2.5, Standard Deviation: 0.125, Message Version: 1.0.0)"},
    {"InputFeatureUnknownTargetModel",
     [] {
         CognitiveLoadInputFeature feature;
         // 7 is not a listed TargetModel, so the model name prints empty, and the empty feature
         // array prints as [].
         feature.targetModel = static_cast<TargetModel>(7);
         return written(feature);
     },
     defaultSensorInfo + " 1.1.0 " + zeroTimestamp +
         " Cognitive Load Input Feature: [] Cognitive Load Target Model: "},
    {"InputFeatureValuesAndModel",
     [] {
         CognitiveLoadInputFeature feature;
         // The shapes {2} do not appear in this text; only valuesFlat is listed, comma-separated.
         feature.features.shapes = {2};
         feature.features.valuesFlat = {0.5F, 2};
         feature.targetModel = TargetModel::EYE_TRACKING_PPG;
         return written(feature);
     },
     defaultSensorInfo + " 1.1.0 " + zeroTimestamp +
         " Cognitive Load Input Feature: [0.5, 2] Cognitive Load Target Model: Eye_Tracking_PPG"},
    {"NDimArrayFloat",
     [] {
         NDimArrayFloat array;
         array.shapes = {2, 3};
         // Each shape and each value is followed by a blank, with no separator after the word
         // valuesFlat. Two shapes over two values still print.
         array.valuesFlat = {0.5F, 1};
         return written(array);
     },
     "shapes: 2 3 valuesFlat0.5 1 "},

    // Motion, camera and audio.
    {"AudioBytesThenDecimalFormat",
     [] {
         // Bytes print as 0x with two hex digits, then the wave format prints in decimal, so the
         // byte formatting must not leave hex set on the stream.
         return written(Audio({0x00, 0x0f, 0xa0}, someWaveFormat()));
     },
     "Audio: ( buffer: 0x00 0x0f 0xa0  " + someWaveFormatText + ")"},
    {"AudioWithoutFormat", [] { return written(Audio()); }, "Audio: ( buffer:  )"},
    {"WaveFormatSixteenBitMaximum",
     [] { return written(WaveFormatEx(65535, 65535, 4294967295U, 0, 65535, 255)); },
     "waveFormatEx: ( formatTag= 65535 channels= 65535 samplesPerSec= 4294967295 avgBytesPerSec= 0 "
     "blockAlign= 65535 bitsPerSample= 255)"},
    {"WaveFormatExtensibleDefault", [] { return written(WaveFormatExtensible()); },
     "WaveFormatExtensible: (waveFormatEx: ( formatTag= 0 channels= 0 samplesPerSec= 0 avgBytesPerSec= 0 "
     "blockAlign= 0 bitsPerSample= 0) samples= 0 channelMask= 0 subFormat= )"},
    {"Imu", [] { return written(IMU(IMU3AxisValues(1, 2, 3), IMU3AxisValues(0.5F, -1, 1e-07F))); },
     "IMU: (acc: (x: 1, y: 2, z: 3), gyro: (x: 0.5, y: -1, z: 1e-07))"},
    {"CameraImageSizeIsByteCount",
     [] {
         // size reports the count of imageData bytes, 3 here. fps is set but not printed, and the
         // largest 64-bit frame number prints in full.
         CameraImage image;
         image.imageData = {1, 2, 3};
         image.width = 640;
         image.height = 480;
         image.frameNumber = 18446744073709551615ULL;
         image.fps = 30;
         return written(image);
     },
     "Camera Image: [width=640, height=480, frame=18446744073709551615, size=3]"},
    {"CameraImageDefault", [] { return written(CameraImage()); },
     "Camera Image: [width=0, height=0, frame=0, size=0]"},

    // The common sensor-data text.
    {"CommonPartWithPreReleaseVersion",
     [] {
         HeartRate heartRate;
         heartRate.setVersion(MessageVersion("1.0.0-beta"));
         heartRate.sensorInfo = SensorInfo("d", "s", "wrist");
         // Casting to DomainData selects the common text of sensor info, version and timestamp.
         // The pre-release version prints exactly as given.
         return written(static_cast<const DomainData&>(heartRate));
     },
     "SensorInfo: (deviceId: SensorDeviceId: (id: d, subId: s), location: wrist) 1.0.0-beta " +
         zeroTimestamp},

    // Connection, data-vault, authorization, test and byte messages.
    {"ConnectionStatusDefault", [] { return written(ConnectionStatusSignal()); },
     "Connection:   Status: INVALID"},
    {"ConnectionStatusDisconnected",
     [] { return written(ConnectionStatusSignal(ConnectionStatus::DISCONNECTED, "c1")); },
     "Connection: c1  Status: DISCONNECTED"},
    {"ConnectionStatusUnnamedValue",
     [] { return written(ConnectionStatusSignal(static_cast<ConnectionStatus>(7), "c1")); },
     "Connection: c1  Status: INVALID"},
    {"ConnectionInfoQuery", [] { return written(ConnectionInfoQuery(ConnectionIdentifier("c1", someUuid))); },
     "Querying c1_" + someUuid},
    {"ConnectionInfoDefault", [] { return written(ConnectionInfo()); }, "Connection info: "},
    {"ConnectionInfo", [] { return written(ConnectionInfo(ConnectionType::CLIENT, "c2")); },
     "Connection info: c2"},
    {"DataVaultActionStart", [] { return written(DataVaultAction(DataVaultActionType::START_RECORDING)); },
     "Action: Start Recording"},
    {"DataVaultActionUnnamedValue",
     [] { return written(DataVaultAction(static_cast<DataVaultActionType>(9))); }, "Action: "},
    {"DataVaultResultDefault", [] { return written(DataVaultResult()); },
     "Result: Unknown Error: Unknown error SessionId: "},
    {"DataVaultResultStarted",
     [] {
         // RECORDING_STARTED prints as Recording Started and SUCCESS_NO_ERROR as Success, with the
         // session id last.
         return written(DataVaultResult(DataVaultResultType::RECORDING_STARTED,
                                        DataVaultResultErrorType::SUCCESS_NO_ERROR, "s1"));
     },
     "Result: Recording Started Error: Success SessionId: s1"},
    {"DataVaultResultNoPermission",
     [] {
         // Result value 6 has no listed name, so its text is empty and two blanks follow Result:.
         // The error value still maps to its message.
         return written(DataVaultResult(static_cast<DataVaultResultType>(6),
                                        DataVaultResultErrorType::RECORDING_STOP_NO_PERMISSON_ERROR, "s2"));
     },
     "Result:  Error: Only Recording Requester could stop the recording SessionId: s2"},
    {"SubscriptionAuthConnectionAndPathOnly",
     [] {
         SubscriptionAuth auth;
         auth.connectionId = "c1";
         auth.clientExeFilePath = "C:\\app.exe";
         // Hash and certificate are set so the case proves that they are left out of the text.
         auth.clientExeHash = "hash";
         auth.digitalCertificate = "certificate";
         return written(auth);
     },
     "ConnectionId: c1, Client EXE File Path: C:\\app.exe"},
    {"TestPackageNumbers",
     [] {
         TestPackage package;
         package.collection = {1, 2, 4294967295U};
         // The largest uint32 in the list confirms decimal output; entries are joined by a comma
         // and a blank.
         return written(package);
     },
     "TestPackage: [1, 2, 4294967295]"},
    {"TestPackageEmpty", [] { return written(TestPackage()); }, "TestPackage: []"},
    {"ByteMessageDefault", [] { return written(ByteMessage()); }, "ByteMessage: (id=, message=)"},
    {"ByteMessage", [] { return written(ByteMessage("7", "payload")); },
     "ByteMessage: (id=7, message=payload)"},
};

// The lambda names each run after the case's name field.
INSTANTIATE_TEST_SUITE_P(MessageClasses, TextForms, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return info.param.name; });

TEST(TextForm, WritesSmallNumbersAsNumbersAndListsWithTheirSeparators) {
    const std::vector<std::uint8_t> bytes{65, 0, 255};
    const std::vector<std::int16_t> shorts{-1, 2};
    // Both 8-bit types print as numbers rather than characters. joined puts the separator only
    // between items, while eachFollowedBy puts it after every item, hence the trailing ';'. true
    // prints as 1.
    TextForm form;
    form << std::uint8_t{66} << " " << std::int8_t{-3} << " [" << joined(bytes, ", ") << "] ["
         << eachFollowedBy(shorts, ";") << "] " << true << 'c';
    EXPECT_EQ(form.str(), "66 -3 [65, 0, 255] [-1;2;] 1c");
}

TEST(TextForm, UnlistedValuesPrintAsTheFallback) {
    enum class Kind { first, second, third };
    // Built from pairs alone, a ValueTexts returns an empty text for any value it does not list.
    // The second form returns its fallback text instead.
    const ValueTexts<Kind> plain{{Kind::first, "First"}};
    const ValueTexts<Kind> withFallback{{{Kind::first, "First"}}, "Other"};
    EXPECT_EQ(plain(Kind::first), "First");
    EXPECT_EQ(plain(Kind::third), "");
    EXPECT_EQ(withFallback(Kind::second), "Other");
}

}  // namespace
