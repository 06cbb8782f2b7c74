/*
 * Builds one populated instance of each message class for typed tests. sampleBody<T> is
 * specialised per class, and the helper builders give each numeric field its own offset from a
 * base, so a swapped or dropped field changes the result. sampleMessage<T> wraps sampleBody and,
 * for sensor-data classes only, also sets a sensor identity and a timestamp. AllMessageClasses
 * turns the class-list macro into a type list for gtest's typed suites.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>

#include "abi/messages/MessageClassList.h"
#include "abi/serialization/Converters.h"
#include "support/utils/ConnectionIdentifier.h"

// One message of every class with every field away from its default, for round trips and seeds.
namespace Qelt::Testing {

using namespace Qelt::Senvara::Abi;

// Every message class, for typed tests: AllMessageClasses<Wrapper> is Wrapper<TestPackage, ...>.
template <template <typename...> class Wrapper, typename Tuple>
struct ListOf;
// The tuple starts with void because each class expands with a leading comma; this specialisation
// drops that void and passes the rest to Wrapper.
template <template <typename...> class Wrapper, typename... Classes>
struct ListOf<Wrapper, std::tuple<void, Classes...>> {
    using type = Wrapper<Classes...>;
};
// Turns each class the list macro hands over into ", Class", so the expansion after void is a
// valid comma-separated list; the macro is undefined again right after its one use.
#define SENVARA_COMMA_CLASS(Class) , Class
template <template <typename...> class Wrapper>
using AllMessageClasses =
    typename ListOf<Wrapper, std::tuple<void SENVARA_MESSAGE_CLASSES(SENVARA_COMMA_CLASS)>>::type;
#undef SENVARA_COMMA_CLASS

// Gives the three clocks different values, one negative: for base 100 that is 101, -102 and
// 1000303, the last above a million so its seconds part is non-zero on the wire.
inline Timestamp sampleTimestamp(std::int64_t base) {
    Timestamp timestamp;
    timestamp.systemTimeMicroSeconds = base + 1;
    timestamp.hardwareTimeMicroSeconds = -(base + 2);
    timestamp.senvaraTimeMicroSeconds = base * 3 + 1000003;
    return timestamp;
}

inline Subscription sampleSubscription(MessageType type) {
    return Subscription(type, SensorInfo("tracker", "left", "head"), "sender_1",
                        MessageVersionSemantic(">=1.0.0 <1.2.0 || 2.0.0"));
}

inline SubscriptionList sampleSubscriptionList() {
    SubscriptionList list;
    list.getSubscriptions() = {sampleSubscription(MessageType::CognitiveLoad), Subscription(),
                               sampleSubscription(MessageType::HeartRate)};
    return list;
}

inline EyeTracking sampleEyeTracking(float base) {
    EyeTracking eye;
    // Offsets 1 to 26 are each used once, so no two fields share a value and any mix-up of fields
    // shows in comparisons.
    eye.leftGaze = EyeGaze(base + 1, base + 2, base + 3);
    eye.leftGazeConfidence = base + 4;
    eye.rightGaze = EyeGaze(base + 5, base + 6, base + 7);
    eye.rightGazeConfidence = base + 8;
    eye.combinedGaze = EyeGaze(base + 9, base + 10, base + 11);
    eye.combinedGazeConfidence = base + 12;
    eye.leftPupilDilation = base + 13;
    eye.leftPupilDilationConfidence = base + 14;
    eye.rightPupilDilation = base + 15;
    eye.rightPupilDilationConfidence = base + 16;
    eye.leftPupilPosition = PupilPosition(base + 17, base + 18);
    eye.leftPupilPositionConfidence = base + 19;
    eye.rightPupilPosition = PupilPosition(base + 20, base + 21);
    eye.rightPupilPositionConfidence = base + 22;
    eye.leftEyeOpenness = base + 23;
    eye.leftEyeOpennessConfidence = base + 24;
    eye.rightEyeOpenness = base + 25;
    eye.rightEyeOpennessConfidence = base + 26;
    // The float base is cast to the integer clock count, so a fractional base such as 0.5 gives
    // timestamp base 0.
    eye.timestamp = sampleTimestamp(static_cast<std::int64_t>(base));
    return eye;
}

inline Expression sampleExpression(float base) {
    Expression expression;
    // Only the none blendshape is set; the three macro expressions get quarter steps, which floats
    // hold exactly, so round-trip equality is not upset by rounding.
    expression.blendshapes[ExpressionBlendshape::none] = base;
    expression.macroExpressions[MacroExpression::smiling] = base + 0.25F;
    expression.macroExpressions[MacroExpression::frowning] = base + 0.5F;
    expression.macroExpressions[MacroExpression::talking] = base + 0.75F;
    expression.timestamp = sampleTimestamp(static_cast<std::int64_t>(base) + 7);
    return expression;
}

inline SceneColor sampleSceneColor(float base) {
    // Sixteen channels take base to base + 15, so each colour component of both eyes differs.
    SceneColor color(EyeSceneColors(Color(base, base + 1, base + 2, base + 3),
                                    Color(base + 4, base + 5, base + 6, base + 7)),
                     EyeSceneColors(Color(base + 8, base + 9, base + 10, base + 11),
                                    Color(base + 12, base + 13, base + 14, base + 15)));
    color.timestamp = sampleTimestamp(static_cast<std::int64_t>(base) + 3);
    return color;
}

inline IMU sampleImu(float base) {
    // The second triple is the first negated, so a lost sign shows.
    IMU imu(IMU3AxisValues(base, base + 0.5F, base + 1), IMU3AxisValues(-base, -base - 0.5F, -base - 1));
    imu.timestamp = sampleTimestamp(static_cast<std::int64_t>(base) + 11);
    return imu;
}

// Returned as a shared pointer so that AudioFrame and its samples can point at one format object.
inline std::shared_ptr<WaveFormatExtensibleIEC61937> sampleWaveFormat() {
    return std::make_shared<WaveFormatExtensibleIEC61937>(
        WaveFormatExtensible(WaveFormatEx(65534, 2, 48000, 192000, 4, 16), 16, 3, "00000001-0000-0010-8000"),
        192000, 6, 768000);
}

inline Audio sampleAudio(std::uint8_t base) {
    // The bytes include 0x00 and 0xFF, the ends of the byte range; the wave format starts null and
    // callers set it where needed.
    Audio audio({base, 0x00, 0xFF, static_cast<std::uint8_t>(base + 1)}, nullptr);
    audio.timestamp = sampleTimestamp(base + 5);
    return audio;
}

// Declared without a general definition, so asking for a class that has no specialisation fails at
// link time.
template <typename T>
T sampleBody();

// clang-format off
template <> inline TestPackage sampleBody() { TestPackage p; p.collection = {1, 0, 4294967295u, 7}; return p; }
template <> inline HeartRate sampleBody() { HeartRate h; h.rate = 72; return h; }
template <> inline HeartRateVariability sampleBody() { HeartRateVariability h; h.sdnn = 41.5F; h.rmssd = -3.25F; return h; }
// 4000000000 lies above the int32 range, so a value passed through a signed type would show.
template <> inline PPG sampleBody() { return PPG({5, 0, 4000000000u}); }
// -1e-300 is a tiny negative double that becomes zero in a float, so any narrowing to float shows.
template <> inline FacialEMG sampleBody() { return FacialEMG({0.5, -1e-300, 12345.678}); }
// VSync carries only its timestamp, so the default body is enough.
template <> inline VSync sampleBody() { return VSync(); }
template <> inline EyeTracking sampleBody() { return sampleEyeTracking(0.5F); }
template <> inline Expression sampleBody() { return sampleExpression(0.125F); }
template <> inline SceneColor sampleBody() { return sampleSceneColor(2); }
template <> inline IMU sampleBody() { return sampleImu(9.75F); }
template <> inline SubscriptionList sampleBody() { return sampleSubscriptionList(); }
template <> inline ModuleControlSignal sampleBody() { return ModuleControlSignal(ModuleSignal::STOP); }
template <> inline DataVaultAction sampleBody() { return DataVaultAction(DataVaultActionType::STOP_RECORDING); }
template <> inline ConnectionInfo sampleBody() { return ConnectionInfo(ConnectionType::MODULE, "module_7"); }
// The id holds a two-byte UTF-8 sequence: it is a text field that must be valid UTF-8 to parse,
// yet still has non-ASCII bytes to carry unchanged.
template <> inline ByteMessage sampleBody() { return ByteMessage("id-\xC3\xA9", "payload text"); }
// clang-format on

template <>
inline CognitiveLoad sampleBody() {
    CognitiveLoad load;
    // 0.75 and 0.125 are exact in binary, so comparisons after a round trip are exact.
    load.cognitiveLoad = 0.75F;
    load.standardDeviation = 0.125F;
    load.dataState = "valid";
    load.startDataCollectTime = sampleTimestamp(100);
    load.endDataCollectTime = sampleTimestamp(200);
    return load;
}

template <>
inline CognitiveLoadInputFeature sampleBody() {
    CognitiveLoadInputFeature feature;
    feature.dataState = "collecting";
    feature.startDataCollectTime = sampleTimestamp(300);
    feature.endDataCollectTime = sampleTimestamp(400);
    // The last shape is the largest uint32, which travels as -1 in the proto's signed field and
    // must come back whole.
    feature.features.shapes = {2, 3, 4294967295u};
    feature.features.valuesFlat = {1, 2, 3, 4, 5, 6.5F};
    feature.targetModel = TargetModel::EYE_TRACKING_PPG;
    return feature;
}

template <>
inline PPGFrame sampleBody() {
    PPGFrame frame({11, 12});
    // The middle sample is empty and keeps a default timestamp while the outer two get their own,
    // so an empty entry must neither be dropped nor shift the others.
    frame.data = {PPG({1, 2}), PPG(std::vector<std::uint32_t>{}), PPG({3})};
    frame.data[0].timestamp = sampleTimestamp(1);
    frame.data[2].timestamp = sampleTimestamp(2);
    return frame;
}

template <>
inline EyeTrackingFrame sampleBody() {
    EyeTrackingFrame frame;
    frame.data = {sampleEyeTracking(1), sampleEyeTracking(100)};
    return frame;
}

template <>
inline ExpressionFrame sampleBody() {
    ExpressionFrame frame;
    frame.data = {sampleExpression(1), sampleExpression(2), sampleExpression(3)};
    return frame;
}

template <>
inline FacialEMGFrame sampleBody() {
    FacialEMGFrame frame;
    frame.data = {FacialEMG({1.5}), FacialEMG({2.5, 3.5})};
    return frame;
}

template <>
inline SceneColorFrame sampleBody() {
    SceneColorFrame frame;
    frame.data = {sampleSceneColor(20), sampleSceneColor(40)};
    return frame;
}

template <>
inline IMUFrame sampleBody() {
    IMUFrame frame;
    frame.data = {sampleImu(1), sampleImu(2), sampleImu(3)};
    return frame;
}

template <>
inline CameraImage sampleBody() {
    CameraImage image;
    image.imageData = {0, 1, 2, 0xFE, 0xFF};
    image.format = CameraImage::Format::NV12;
    image.width = 640;
    image.height = 480;
    // A frame number above 32 bits, so a narrowed counter would lose it.
    image.frameNumber = 1ULL << 40;
    image.fps = 29.97F;
    return image;
}

template <>
inline Audio sampleBody() {
    Audio audio = sampleAudio(3);
    audio.waveFormat = sampleWaveFormat();
    return audio;
}

template <>
inline AudioFrame sampleBody() {
    AudioFrame frame(sampleWaveFormat());
    frame.data = {sampleAudio(1), sampleAudio(2)};
    for (Audio& sample : frame.data) {
        // Points each sample at the frame's own format object instead of leaving it null as
        // sampleAudio does.
        sample.waveFormat = frame.waveFormat;
    }
    return frame;
}

template <>
inline SessionControlSignal sampleBody() {
    SessionControlSignal signal(SessionControlSignalType::ACCEPT, "endpoint-uuid", "tcp://localhost:5001",
                                "tcp://localhost:5002", "client",
                                "client_0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0", {1, 2}, "none");
    // The ABI version is set after construction, not through the constructor.
    signal.endpointAbiVersion = semver::version(1, 0, 0);
    return signal;
}

template <>
inline DataVaultResult sampleBody() {
    return DataVaultResult(DataVaultResultType::RECORDING_STOP_REJECTED,
                           DataVaultResultErrorType::RECORDING_STOP_NO_PERMISSON_ERROR, "session-42");
}

template <>
inline ConnectionStatusSignal sampleBody() {
    return ConnectionStatusSignal(ConnectionStatus::DISCONNECTED, "client_2");
}

template <>
inline ConnectionInfoQuery sampleBody() {
    return ConnectionInfoQuery(ConnectionIdentifier("a_b", "0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0"));
}

template <>
inline SubscriptionResultList sampleBody() {
    SubscriptionResultList list;
    // An approved result, a rejected one with a default subscription and a fully default one, so
    // defaults inside a list sit next to set values.
    list.getSubscriptionResults() = {
        SubscriptionResult(SubscriptionResultType::APPROVED, SubscriptionResultErrorType::SUCCESS_NO_ERROR,
                           sampleSubscription(MessageType::CognitiveLoad)),
        SubscriptionResult(SubscriptionResultType::REJECTED,
                           SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR,
                           Subscription()),
        SubscriptionResult()};
    return list;
}

template <>
inline SubscriptionAuth sampleBody() {
    SubscriptionAuth auth;
    auth.connectionId = "client_3";
    auth.clientExeFilePath = "/opt/client/bin/app";
    auth.clientExeHash = "ab12";
    auth.digitalCertificate = "CN=client";
    auth.subscriptionList = sampleSubscriptionList();
    auth.status = SubscriptionResultType::PENDING;
    auth.type = SubscriptionAuthType::UPDATE_REQUEST;
    return auth;
}

// The sample body of T with, for sensor data, a sensor identity and a time stamp of its own.
template <typename T>
T sampleMessage() {
    T message = sampleBody<T>();
    // Only sensor-data classes have sensorInfo and timestamp; if constexpr keeps these assignments
    // out of other instantiations, where they would not compile.
    if constexpr (isSensorData<T>) {
        message.sensorInfo = SensorInfo("device", "sub", "wrist");
        message.timestamp = sampleTimestamp(1700000000000000);
    }
    return message;
}

}  // namespace Qelt::Testing
