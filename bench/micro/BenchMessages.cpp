/*
 * Builds the sample messages and the two paths the micro-benchmarks compare for each of them.
 * libraryFrame goes through ProtobufOutboundMessageFactory. bareFrame and bareParse use the
 * generated protocol-buffer classes directly, picking the body class through BodyOf and filling it
 * with the fillBody overloads. Both bare functions work on one layout: a four-byte header length,
 * the serialized PackageDeclaration header, then the body. Because bareParse reads the frames that
 * libraryFrame writes, the same bytes feed both inbound cases. The explicit instantiations at the
 * end make the templates declared in the header usable from the other benchmark files.
 */
#include "bench/micro/BenchMessages.h"

#include <google/protobuf/timestamp.pb.h>


#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"

namespace Qelt::Senvara::Bench {
namespace {

using Abi::proto_CameraImage;
using Abi::proto_CognitiveLoad;
using Abi::proto_HeartRate;
using Abi::proto_PackageDeclaration;
using Abi::proto_Timestamp;

// 100 * 1024 = 102400 bytes: the payload behind the "CameraImage100kB" case names.
constexpr std::size_t imageBytes = 100 * 1024;
// The leading header-length field; bareParse and bareFrame both place the header this many bytes
// into the frame.
constexpr std::size_t lengthFieldSize = 4;

// All three clocks move by the same base. For example, base -2000000 lies two seconds in
// microseconds before base 0, which gives the collection window of sampleCognitiveLoad.
Abi::Timestamp sampleTimestamp(std::int64_t base) {
    Abi::Timestamp timestamp;
    timestamp.systemTimeMicroSeconds = 1700000000000000 + base;
    timestamp.hardwareTimeMicroSeconds = 123456789 + base;
    timestamp.senvaraTimeMicroSeconds = 1700000000000500 + base;
    return timestamp;
}

// Every sample gets the same sensor info and a timestamp at base 17, so the header fields that
// bareFrame copies are alike across the three types.
template <typename T>
void stampSensorData(T& message) {
    message.sensorInfo = Abi::SensorInfo("eyetracker-7", "0", "head");
    message.timestamp = sampleTimestamp(17);
}

// Splits microseconds into protobuf seconds and nanos. For example, 1700000000000517 gives seconds
// 1700000000 and nanos 517 * 1000 = 517000. The remainder is at most 999999, so the product still
// fits in int32 after the cast.
void fillTime(std::int64_t micros, google::protobuf::Timestamp& to) {
    to.set_seconds(micros / 1000000);
    to.set_nanos(static_cast<std::int32_t>(micros % 1000000) * 1000);
}

void fillTimestamp(const Abi::Timestamp& from, proto_Timestamp& to) {
    fillTime(from.systemTimeMicroSeconds, *to.mutable_systemtime());
    fillTime(from.hardwareTimeMicroSeconds, *to.mutable_hardwaretime());
    fillTime(from.senvaraTimeMicroSeconds, *to.mutable_senvaratime());
}

void fillBody(const CognitiveLoad& from, proto_CognitiveLoad& to) {
    to.set_cognitiveload(from.cognitiveLoad);
    to.set_standarddeviation(from.standardDeviation);
    to.set_datastate(from.dataState);
    fillTimestamp(from.startDataCollectTime, *to.mutable_startdatacollecttime());
    fillTimestamp(from.endDataCollectTime, *to.mutable_enddatacollecttime());
    fillTimestamp(from.timestamp, *to.mutable_timestamp());
}

void fillBody(const HeartRate& from, proto_HeartRate& to) {
    to.set_rate(from.rate);
    fillTimestamp(from.timestamp, *to.mutable_timestamp());
}

// The format is converted to the generated enum by its numeric value. set_imagedata copies the
// whole image buffer on each call, inside the bare outbound timing.
void fillBody(const CameraImage& from, proto_CameraImage& to) {
    to.set_format(static_cast<Abi::proto_CameraImage_format_t>(from.format));
    to.set_imagedata(from.imageData.data(), from.imageData.size());
    to.set_width(from.width);
    to.set_height(from.height);
    to.set_framenumber(from.frameNumber);
    to.set_fps(from.fps);
    fillTimestamp(from.timestamp, *to.mutable_timestamp());
}

// Maps each message type to its generated body class. Only these three specializations exist, so
// any other T fails to compile in bareParse and bareFrame.
template <typename T>
struct BodyOf;
template <>
struct BodyOf<CognitiveLoad> {
    using type = proto_CognitiveLoad;
};
template <>
struct BodyOf<HeartRate> {
    using type = proto_HeartRate;
};
template <>
struct BodyOf<CameraImage> {
    using type = proto_CameraImage;
};

}  // namespace

CognitiveLoad sampleCognitiveLoad() {
    CognitiveLoad load;
    stampSensorData(load);
    load.cognitiveLoad = 0.62F;
    load.standardDeviation = 0.07F;
    load.dataState = "valid";
    load.startDataCollectTime = sampleTimestamp(-2000000);
    load.endDataCollectTime = sampleTimestamp(0);
    return load;
}

HeartRate sampleHeartRate() {
    HeartRate rate;
    stampSensorData(rate);
    rate.rate = 72;
    return rate;
}

// index * 31 + 7, truncated to a byte, fills the image with a varying pattern: index 0 gives 7,
// and index 9 gives 286, truncated to 30.
CameraImage sampleCameraImage() {
    CameraImage image;
    stampSensorData(image);
    image.format = CameraImage::Format::L8;
    image.width = 320;
    image.height = 320;
    image.frameNumber = 4711;
    image.fps = 30.0F;
    image.imageData.resize(imageBytes);
    for (std::size_t index = 0; index < imageBytes; ++index) {
        image.imageData[index] = static_cast<std::uint8_t>(index * 31 + 7);
    }
    return image;
}

// The frame's bytes are copied into a vector that the caller owns, so the same frame can be reused
// across iterations.
template <typename T>
std::vector<std::uint8_t> libraryFrame(const T& message) {
    const auto framed =
        Abi::ProtobufOutboundMessageFactory::buildSerializedMessage(message, senderText, destinationText);
    const DataView bytes = framed->getMessageData();
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

// Reads the header length low byte first: the bytes 2A 01 00 00 give 298. The function fails when
// the frame is shorter than four bytes or the header length exceeds the rest. The body is whatever
// follows the header and may be empty.
template <typename T>
bool bareParse(DataView frame) {
    if (frame.size() < lengthFieldSize) {
        return false;
    }
    std::uint32_t headerSize = 0;
    for (std::size_t index = 0; index < lengthFieldSize; ++index) {
        headerSize |= static_cast<std::uint32_t>(frame.data()[index]) << (8 * index);
    }
    if (headerSize > frame.size() - lengthFieldSize) {
        return false;
    }
    // A new header and body are constructed on every call, so each inboundBare iteration pays for
    // their construction as well as the parse.
    proto_PackageDeclaration header;
    typename BodyOf<T>::type body;
    const std::size_t bodySize = frame.size() - lengthFieldSize - headerSize;
    return header.ParseFromArray(frame.data() + lengthFieldSize, static_cast<int>(headerSize)) &&
           body.ParseFromArray(frame.data() + lengthFieldSize + headerSize, static_cast<int>(bodySize));
}

// The body is sized first because the header carries its length. ByteSizeLong caches the sizes
// that SerializeWithCachedSizesToArray then relies on, so nothing may change a message between
// those two calls.
template <typename T>
std::unique_ptr<std::uint8_t[]> bareFrame(const T& message, std::size_t& size) {
    typename BodyOf<T>::type body;
    fillBody(message, body);
    const std::size_t bodySize = body.ByteSizeLong();

    proto_PackageDeclaration header;
    header.set_messagetype(static_cast<std::uint32_t>(T::messageType));
    header.set_messagelength(bodySize);
    header.set_sender(senderText);
    header.set_destination(destinationText);
    auto& sensor = *header.mutable_sensorinfo();
    sensor.mutable_deviceid()->set_id(message.sensorInfo.deviceId.id);
    sensor.mutable_deviceid()->set_subid(message.sensorInfo.deviceId.subId);
    sensor.set_location(message.sensorInfo.location);
    header.set_messageversionex(message.getVersion().toString());
    const std::size_t headerSize = header.ByteSizeLong();

    // For example, a 60-byte header and a 30-byte body give a size of 4 + 60 + 30 = 94, which is
    // also passed back to the caller through size.
    size = lengthFieldSize + headerSize + bodySize;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    MessagingSystem::RawMessageUtilities::writeInt32(buffer.get(), static_cast<std::int32_t>(headerSize));
    header.SerializeWithCachedSizesToArray(buffer.get() + lengthFieldSize);
    body.SerializeWithCachedSizesToArray(buffer.get() + lengthFieldSize + headerSize);
    return buffer;
}

// The header declares these templates without their definitions, so only these three types link.
#define SENVARA_BENCH_INSTANTIATE(T)                                          \
    template std::vector<std::uint8_t> libraryFrame<T>(const T&);             \
    template bool bareParse<T>(DataView);                                     \
    template std::unique_ptr<std::uint8_t[]> bareFrame<T>(const T&, std::size_t&);
SENVARA_BENCH_INSTANTIATE(CognitiveLoad)
SENVARA_BENCH_INSTANTIATE(HeartRate)
SENVARA_BENCH_INSTANTIATE(CameraImage)
#undef SENVARA_BENCH_INSTANTIATE

}  // namespace Qelt::Senvara::Bench
