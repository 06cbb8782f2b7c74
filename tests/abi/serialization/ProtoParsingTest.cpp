/*
 * Checks parseProto, which turns a DataView of serialized bytes into a generated protobuf message
 * or throws SerializationError naming the view's length. The cases cover empty and default views,
 * truncated input, unknown fields kept for reserializing, UTF-8 rules for text fields against
 * bytes fields, reuse of one view, and sizes the parser's int-sized stream cannot take.
 */
#include "abi/serialization/ProtoParsing.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/VSync.pb.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/ErrorText.h"

namespace {

using namespace Qelt::Senvara::Abi;
using Qelt::Testing::errorTextOf;

// Wraps the string's own storage without copying, so the view is valid only while bytes lives and
// is not resized.
DataView viewOf(std::string& bytes) {
    return DataView(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
}

TEST(ParseProto, EmptyViewGivesTheDefaultMessage) {
    // A zero-length view over a real byte and a default-constructed view must both give an
    // all-default message, not an error.
    unsigned char end = 0;
    const auto vsync = parseProto<proto_VSync>(DataView(&end, 0));
    EXPECT_FALSE(vsync.has_timestamp());
    const auto fromDefaultView = parseProto<proto_VSync>(DataView());
    EXPECT_FALSE(fromDefaultView.has_timestamp());
}

TEST(ParseProto, ViewEndingInsideAFieldFails) {
    proto_ByteMessage message;
    message.set_id("0123456789abcdef");
    // The id is 16 bytes, so its tag and length come first and cutting at 10 bytes ends inside the
    // string payload.
    std::string bytes = message.SerializeAsString().substr(0, 10);
    EXPECT_EQ(errorTextOf<SerializationError>([&] { parseProto<proto_ByteMessage>(viewOf(bytes)); }),
              "Unable to parse proto messagefrom buffer with max length 10.");
}

TEST(ParseProto, UnknownFieldIsKept) {
    proto_HeartRate heartRate;
    heartRate.set_rate(72);
    // Field 7, varint 5: not declared by proto_HeartRate.
    std::string bytes = heartRate.SerializeAsString() + std::string("\x38\x05", 2);
    const auto parsed = parseProto<proto_HeartRate>(viewOf(bytes));
    EXPECT_EQ(parsed.rate(), 72u);
    // Reserializing gives back the exact input, so the unknown field survived the parse instead of
    // being dropped.
    EXPECT_EQ(parsed.SerializeAsString(), bytes);
}

TEST(ParseProto, TextMustBeUtf8BytesNeedNot) {
    proto_ByteMessage text;
    // A lone 0xFF byte is not valid UTF-8; in the string-typed id it fails the parse, while the
    // same byte in Audio's buffer below passes.
    text.set_id("\xFF");
    std::string textBytes = text.SerializeAsString();
    EXPECT_EQ(
        errorTextOf<SerializationError>([&] { parseProto<proto_ByteMessage>(viewOf(textBytes)); }),
        "Unable to parse proto messagefrom buffer with max length " + std::to_string(textBytes.size()) + ".");

    proto_Audio audio;
    audio.set_buffer("\xFF");
    std::string audioBytes = audio.SerializeAsString();
    EXPECT_EQ(parseProto<proto_Audio>(viewOf(audioBytes)).buffer(), "\xFF");
}

TEST(ParseProto, ViewIsLeftUnchangedAndParsesAgain) {
    proto_HeartRate heartRate;
    heartRate.set_rate(60);
    std::string bytes = heartRate.SerializeAsString();
    const std::string copy = bytes;
    const DataView view = viewOf(bytes);
    EXPECT_EQ(parseProto<proto_HeartRate>(view).rate(), 60u);
    // Parsing twice from one view gives the same result, so parseProto neither consumes nor
    // advances it.
    EXPECT_EQ(parseProto<proto_HeartRate>(view).rate(), 60u);
    EXPECT_EQ(bytes, copy);
}

// The stream takes an int size; a larger view must not be read as a shorter one. The bytes behind the
// view are never touched, so a small buffer stands in for the huge one.
TEST(ParseProto, ViewLargerThanIntMaxIsRefusedUnread) {
    unsigned char few[4] = {};
    // Each size overflows int: UINT_MAX + 5 cut to 32 bits would be 4, exactly the size of few,
    // and INT_MAX + 1 would turn negative, so only refusal by size keeps the bytes unread.
    for (std::size_t size :
         {std::size_t{INT_MAX} + 1, std::size_t{UINT_MAX} + 1, std::size_t{UINT_MAX} + 5}) {
        EXPECT_EQ(errorTextOf<SerializationError>([&] { parseProto<proto_VSync>(DataView(few, size)); }),
                  "Unable to parse proto messagefrom buffer with max length " + std::to_string(size) + ".");
    }
}

}  // namespace
