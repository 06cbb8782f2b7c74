// Camera images and audio take their bytes straight from the frame, not through the parsed body: every
// body must still be accepted or refused exactly as the plain parse does it, and give the same object.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "abi/serialization/Converters.h"
#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/FrameBuilding.h"
#include "tests/abi/serialization/WireBytes.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Testing;

// An unknown group holding `depth` nested unknown groups.
std::string nestedGroups(int depth) {
    // Each pass wraps the bytes built so far in a start-group tag (wire type 3) and an end-group
    // tag (wire type 4) of field 9, so depth 2 gives start, start, end, end, and depth 0 gives an
    // empty string.
    std::string bytes;
    for (int level = 0; level < depth; ++level) {
        bytes = tag(9, 3) + bytes + tag(9, 4);
    }
    return bytes;
}

template <typename T>
std::string sampleBody(const T& message) {
    // Both paths are compared as the bytes the outbound factory writes for their result, so two
    // results count as equal when they serialize alike.
    ProtobufOutboundMessageFactory outbound;
    return bytesOf(outbound.serialize(message, "", "")->getPayloadData());
}

CameraImage sampleImage() {
    // An 8-bit single-channel image of 4 by 2 pixels with 8 data bytes, used as a valid body that
    // most cases extend.
    CameraImage image;
    image.format = CameraImage::Format::L8;
    image.width = 4;
    image.height = 2;
    image.frameNumber = 9;
    image.fps = 25.0F;
    image.imageData = {1, 2, 3, 4, 5, 6, 7, 8};
    image.timestamp.hardwareTimeMicroSeconds = 123;
    return image;
}

Audio sampleAudio() {
    Audio audio;
    audio.buffer = {9, 8, 7};
    audio.waveFormat = std::make_shared<WaveFormatExtensibleIEC61937>();
    audio.waveFormat->waveFormatExtensible.subFormat = "pcm";
    audio.timestamp.systemTimeMicroSeconds = 5;
    return audio;
}

AudioFrame sampleAudioFrame() {
    AudioFrame frame;
    frame.waveFormat = std::make_shared<WaveFormatExtensibleIEC61937>();
    // Three elements whose buffers are 40, 41 and 42 bytes, each filled with its own index, under
    // a frame-level format.
    for (std::uint8_t index = 0; index < 3; ++index) {
        Audio& sample = frame.data.emplace_back();
        sample.buffer.assign(40 + index, index);
        sample.timestamp.systemTimeMicroSeconds = index;
    }
    return frame;
}

// These are built once at static initialisation and used as valid bodies for the table to prepend
// or append to.
const std::string image = sampleBody(sampleImage());
const std::string audio = sampleBody(sampleAudio());
const std::string audioFrame = sampleBody(sampleAudioFrame());
// An audio element: its buffer (field 1) and its time stamp.
const std::string element = bytesField(1, "abc") + bytesField(100, "");

enum class Class { cameraImage, audio, audioFrame };

struct BodyCase {
    const char* name;
    Class type;
    std::string body;
};

void PrintTo(const BodyCase& bodyCase, std::ostream* out) {
    *out << bodyCase.name;
}

// The object the plain parse and conversion make of the body, framed again; nothing when it is refused.
template <typename T>
std::optional<std::string> plainResult(const std::string& body) {
    // The reference: plain ParseFromString of the generated class, then the same fromProto
    // conversion. A refused body gives nullopt, an accepted one gives the object re-serialized.
    ProtoOf<T> proto;
    if (!proto.ParseFromString(body)) {
        return std::nullopt;
    }
    T object;
    fromProto(proto, object);
    return sampleBody(object);
}

template <typename T>
std::optional<std::string> factoryResult(const std::string& body) {
    ProtobufInboundMessageFactory inbound;
    // The body is framed under the header of T's message type, so the inbound factory takes the
    // same path it takes for a received frame of that class.
    const auto message = received(headerFor(static_cast<std::uint32_t>(T::messageType)), body);
    try {
        return sampleBody(*inbound.convert<T>(*message));
    } catch (const SerializationError& error) {
        // A refusal must be a SerializationError whose text names the body's length exactly; any
        // other exception escapes the catch and fails the test.
        EXPECT_EQ(error.what(), "Unable to parse proto messagefrom buffer with max length " +
                                    std::to_string(body.size()) + ".");
        return std::nullopt;
    }
}

class BytesFieldBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BytesFieldBody, IsTakenOrRefusedAsThePlainParseTakesIt) {
    const BodyCase& param = GetParam();
    std::optional<std::string> plain;
    std::optional<std::string> factory;
    // The switch only picks the template arguments; both paths always get the same body.
    switch (param.type) {
        case Class::cameraImage:
            plain = plainResult<CameraImage>(param.body);
            factory = factoryResult<CameraImage>(param.body);
            break;
        case Class::audio:
            plain = plainResult<Audio>(param.body);
            factory = factoryResult<Audio>(param.body);
            break;
        case Class::audioFrame:
            plain = plainResult<AudioFrame>(param.body);
            factory = factoryResult<AudioFrame>(param.body);
            break;
    }
    // Acceptance must agree first, and the message says which way it disagreed.
    EXPECT_EQ(factory.has_value(), plain.has_value())
        << (plain ? "refused a body the plain parse takes" : "took a body the plain parse refuses");
    // Only when both accept are the re-serialized objects compared, so a body taken by both but
    // read differently also fails.
    if (factory && plain) {
        EXPECT_EQ(*factory, *plain);
    }
}

const Class cameraImage = Class::cameraImage;
const Class audioClass = Class::audio;
const Class audioFrameClass = Class::audioFrame;

// Each case appends or prepends malformed or unusual fields to a valid body: a bytes field
// repeated or set empty last, a field with the wrong wire type, tags and varints in padded or
// overlong forms, lengths past the end or past two gigabytes, zero tags and field number zero,
// stray or unclosed groups, group nesting at depths around the parser's limit at top level, inside
// an element and inside an element's format, and text fields that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BytesFieldBody,
    ::testing::Values(
        BodyCase{"ImageAsWritten", cameraImage, image}, BodyCase{"ImageEmptyBody", cameraImage, ""},
        BodyCase{"ImageTwiceLastWins", cameraImage, bytesField(2, "first") + image + bytesField(2, "last")},
        BodyCase{"ImageEmptyLast", cameraImage, image + bytesField(2, "")},
        BodyCase{"ImageFieldAsVarintIsUnknown", cameraImage, image + tag(2, 0) + varint(5)},
        BodyCase{"ImageTagInFiveBytes", cameraImage, std::string("\x92\x80\x80\x80\x00\x02xy", 8) + image},
        BodyCase{"TagBeyond32Bits", cameraImage, image + std::string("\x92\x80\x80\x80\x10\x02xy", 8)},
        BodyCase{"ImageCutShort", cameraImage, image + tag(2, 2) + varint(5) + "ab"},
        BodyCase{"ImageLengthBeyondTwoGigabytes", cameraImage,
                 image + tag(2, 2) + varint(0xFFFFFFF0u) + "ab"},
        BodyCase{"ImageLengthInSixBytes", cameraImage,
                 image + tag(2, 2) + std::string("\x82\x80\x80\x80\x80\x00", 6)},
        BodyCase{"ZeroTag", cameraImage, image + std::string(1, '\0')},
        BodyCase{"FieldNumberZero", cameraImage, image + bytesField(0, "ab")},
        BodyCase{"EndGroupAtTop", cameraImage, image + tag(7, 4)},
        BodyCase{"UnknownGroupWithImage", cameraImage, image + nestedGroups(1)},
        BodyCase{"UnclosedGroup", cameraImage, image + tag(7, 3)},
        BodyCase{"GroupsNinetyNineDeep", cameraImage, image + nestedGroups(99)},
        BodyCase{"GroupsHundredAndOneDeep", cameraImage, image + nestedGroups(101)},
        BodyCase{"WireTypeSix", cameraImage, image + tag(7, 6)},
        BodyCase{"WireTypeSeven", cameraImage, image + tag(7, 7)},
        BodyCase{"VarintOfTenBytes", cameraImage, image + tag(3, 0) + std::string(9, '\xFF') + "\x7F"},
        BodyCase{"VarintOfElevenBytes", cameraImage, image + tag(3, 0) + std::string(10, '\xFF') + "\x01"},
        BodyCase{"FixedCutShort", cameraImage, image + tag(6, 5) + "ab"},
        BodyCase{"TimestampCutShortInside", cameraImage,
                 bytesField(100, tag(1, 2) + varint(9) + "ab") + image},
        BodyCase{"UnknownLengthDelimited", cameraImage, bytesField(50, "anything") + image},
        BodyCase{"AudioAsWritten", audioClass, audio},
        BodyCase{"AudioBufferTwice", audioClass, audio + bytesField(1, "again")},
        BodyCase{"AudioSubFormatNotUtf8", audioClass,
                 audio + bytesField(2, bytesField(1, bytesField(4, "\xFF")))},
        BodyCase{"AudioBufferCutShort", audioClass, audio + tag(1, 2) + varint(3)},
        BodyCase{"AudioGroupAtTop", audioClass, nestedGroups(2) + audio},
        BodyCase{"FrameAsWritten", audioFrameClass, audioFrame},
        BodyCase{"FrameNoElements", audioFrameClass, bytesField(100, "")},
        BodyCase{"ElementBufferTwice", audioFrameClass, bytesField(1, element + bytesField(1, "xyz"))},
        BodyCase{"ElementsAroundFrameFields", audioFrameClass,
                 bytesField(1, element) + audioFrame + bytesField(1, bytesField(1, "tail"))},
        BodyCase{"ElementWithGroup", audioFrameClass, bytesField(1, element + nestedGroups(1))},
        BodyCase{"ElementGroupsNinetyEightDeep", audioFrameClass, bytesField(1, element + nestedGroups(98))},
        BodyCase{"ElementGroupsNinetyNineDeep", audioFrameClass, bytesField(1, element + nestedGroups(99))},
        BodyCase{"ElementGroupsHundredDeep", audioFrameClass, bytesField(1, element + nestedGroups(100))},
        BodyCase{"ElementFormatGroupsNinetyEightDeep", audioFrameClass,
                 bytesField(1, element + bytesField(2, nestedGroups(98)))},
        BodyCase{"ElementFormatGroupsNinetyNineDeep", audioFrameClass,
                 bytesField(1, element + bytesField(2, nestedGroups(99)))},
        BodyCase{"ElementBufferCutShort", audioFrameClass, bytesField(1, tag(1, 2) + varint(9) + "abc")},
        BodyCase{"ElementEndsWithZeroTag", audioFrameClass, bytesField(1, element + std::string(1, '\0'))},
        BodyCase{"ElementEndGroup", audioFrameClass, bytesField(1, element + tag(3, 4))},
        BodyCase{"ElementSubFormatNotUtf8", audioFrameClass,
                 bytesField(1, element + bytesField(2, bytesField(1, bytesField(4, "\xC3"))))},
        BodyCase{"FrameSubFormatNotUtf8", audioFrameClass,
                 audioFrame + bytesField(2, bytesField(1, bytesField(4, "\xC3")))},
        BodyCase{"FrameGroupAtTop", audioFrameClass, audioFrame + nestedGroups(3)},
        BodyCase{"DataAsVarintIsUnknown", audioFrameClass, audioFrame + tag(1, 0) + varint(1)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
