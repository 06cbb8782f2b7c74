/*
 * Tests the little-endian int32 helpers and the frame splitter in RawMessageUtilities, down to
 * their exact error texts. withLength builds frames whose first four bytes hold a chosen header
 * length, followed by filler. serializationErrorOf turns a thrown SerializationError into its
 * text, so each case is a single string comparison. The parameterized suite walks through the ways
 * a frame fails to parse, and the remaining tests pin the in-place views of frames that do parse.
 */
#include "messaging/frames/RawMessageUtilities.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors/Errors.h"
#include "tests/common/LogCapture.h"

namespace {

using namespace Qelt::Senvara::MessagingSystem;
using Qelt::Senvara::Abi::SerializationError;
using Qelt::Testing::LogCapture;
using ::testing::ElementsAre;

// Only SerializationError is caught, so any other exception leaves the call and fails the test. A
// call that does not throw yields a text that no case expects.
std::string serializationErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SerializationError& error) {
        return error.what();
    }
    return "no SerializationError";
}

std::vector<unsigned char> withLength(std::int32_t length, std::size_t bytesAfter) {
    // Filler 0xAB fills everything after the prefix, so a frame is 4 + bytesAfter bytes. For
    // example, withLength(3, 5) is nine bytes with header length 3.
    std::vector<unsigned char> frame(4 + bytesAfter, 0xAB);
    RawMessageUtilities::writeInt32(frame.data(), length);
    return frame;
}

TEST(WriteInt32, StoresLittleEndianWhateverTheHost) {
    std::uint8_t bytes[6] = {9, 9, 9, 9, 9, 9};
    RawMessageUtilities::writeInt32(bytes, 37);
    // 37 is 0x25 in the low byte with zeros above. Bytes 4 and 5 keep their 9s, so only four bytes
    // are written.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{0x25, 0, 0, 0, 9, 9}));
    RawMessageUtilities::writeInt32(bytes, -2);
    // −2 in two's complement is 0xFFFFFFFE, stored low byte first.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0xFE, 0xFF, 0xFF, 0xFF}));
    RawMessageUtilities::writeInt32(bytes, 0x01020304);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{4, 3, 2, 1}));
}

TEST(WriteInt32, NullBufferThrows) {
    EXPECT_EQ(serializationErrorOf([] { RawMessageUtilities::writeInt32(nullptr, 1); }),
              "Cannot write to nullptr");
}

TEST(ReadInt32, ReadsEveryValueBack) {
    for (std::int32_t value :
         {0, 1, -1, 37, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        auto frame = withLength(value, 0);
        // The list includes both int32 extremes, so sign handling has to round-trip too.
        EXPECT_EQ(RawMessageUtilities::readInt32(DataView(frame.data(), frame.size()), 0), value);
    }
}

TEST(ReadInt32, LastFourBytesAreReadableOneMoreIsNot) {
    unsigned char bytes[7] = {0, 0, 0, 1, 0, 0, 0};
    DataView view(bytes, sizeof bytes);
    // Offset 3 reads bytes 3 to 6, {1, 0, 0, 0}, which is 1. Offset 4 would need a byte 7 that a
    // 7-byte view lacks.
    EXPECT_EQ(RawMessageUtilities::readInt32(view, 3), 1);
    EXPECT_EQ(serializationErrorOf([&] { RawMessageUtilities::readInt32(view, 4); }),
              "Not enought bytes to read from");
}

// offset + 4 wraps around for these offsets; the read must still be refused.
TEST(ReadInt32, OffsetsThatWouldWrapAreRefused) {
    unsigned char bytes[8] = {};
    DataView view(bytes, sizeof bytes);
    // With size_t max, offset + 4 wraps to 3, and with max − 2 it wraps to 1; both are below the
    // size of 8, so comparing only that sum with the size would let them through. An offset of 9
    // is past the end outright.
    for (std::size_t offset : {std::numeric_limits<std::size_t>::max(),
                               std::numeric_limits<std::size_t>::max() - 2, std::size_t{9}}) {
        EXPECT_EQ(serializationErrorOf([&] { RawMessageUtilities::readInt32(view, offset); }),
                  "Not enought bytes to read from")
            << offset;
    }
}

TEST(ReadInt32, NullViewThrowsWithoutALogLine) {
    // The capture starts before the call, so any line logged for the null view would be seen.
    LogCapture log;
    EXPECT_EQ(serializationErrorOf([] { RawMessageUtilities::readInt32(DataView(nullptr, 8), 0); }),
              "Cannot read from a nullptr");
    EXPECT_TRUE(log.lines().empty());
}

struct MalformedFrame {
    const char* name;
    std::vector<unsigned char> bytes;
    std::string error;
};

std::ostream& operator<<(std::ostream& out, const MalformedFrame& frame) {
    return out << frame.name;
}

class ParseDataViewsRejects : public ::testing::TestWithParam<MalformedFrame> {};

TEST_P(ParseDataViewsRejects, WithTheExactText) {
    std::vector<unsigned char> bytes = GetParam().bytes;
    // An empty vector may hand out a null pointer; give the empty frame a real one.
    unsigned char spare = 0;
    DataView frame(bytes.empty() ? &spare : bytes.data(), bytes.size());
    LogCapture log;
    EXPECT_EQ(serializationErrorOf([&] { RawMessageUtilities::parseDataViews(frame); }), GetParam().error);
    // The log must also hold the thrown text as its only ERROR line.
    EXPECT_THAT(log.errors(), ElementsAre(GetParam().error));
}

const char* const tooShort = "Message formatted incorrectly. Not enough bytes to index";

// Sizes 0 to 3 cannot hold the prefix, and a negative length is reported as too large. Otherwise a
// frame needs at least 4 + length bytes: 5 needs 9 but has 4, 7 needs 11 but has 10. Int32 max
// needs 2147483651, a size the expected text shows past the int32 range.
INSTANTIATE_TEST_SUITE_P(
    Frames, ParseDataViewsRejects,
    ::testing::Values(
        MalformedFrame{"Size0", {}, tooShort}, MalformedFrame{"Size1", {1}, tooShort},
        MalformedFrame{"Size2", {1, 0}, tooShort}, MalformedFrame{"Size3", {1, 0, 0}, tooShort},
        MalformedFrame{"HeaderLength0", withLength(0, 20), "Unable to parse header: header size is 0"},
        MalformedFrame{"HeaderLengthMinus1", withLength(-1, 20),
                       "Unable to parse header: header size is -1 (too large)"},
        MalformedFrame{"HeaderLengthInt32Min", withLength(std::numeric_limits<std::int32_t>::min(), 2),
                       "Unable to parse header: header size is -2147483648 (too large)"},
        MalformedFrame{"LengthOnlyFrame", withLength(5, 0),
                       "Unable to parse header: message size is 4 (less than 9)"},
        MalformedFrame{"HeaderLongerThanFrame", withLength(7, 6),
                       "Unable to parse header: message size is 10 (less than 11)"},
        MalformedFrame{"HeaderLengthInt32MaxInTinyFrame",
                       withLength(std::numeric_limits<std::int32_t>::max(), 3),
                       "Unable to parse header: message size is 7 (less than 2147483651)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseDataViews, NullDataIsReportedBeforeTheSize) {
    // Even sizes that would also be too short report the null pointer, so the null check comes
    // before the size check.
    for (std::size_t size : {0u, 3u, 100u}) {
        LogCapture log;
        EXPECT_EQ(serializationErrorOf([&] { RawMessageUtilities::parseDataViews(DataView(nullptr, size)); }),
                  "Cannot parse a null message");
        EXPECT_THAT(log.errors(), ElementsAre("Cannot parse a null message"));
    }
}

TEST(ParseDataViews, SplitsHeaderAndPayloadInPlace) {
    auto bytes = withLength(3, 5);
    DataView frame(bytes.data(), bytes.size());
    // withLength(3, 5) is nine bytes: the header takes bytes 4 to 6 and the payload the last two,
    // 7 and 8.
    const auto views = RawMessageUtilities::parseDataViews(frame);
    EXPECT_EQ(views.message.data(), bytes.data());
    EXPECT_EQ(views.message.size(), 9u);
    EXPECT_EQ(views.header.data(), bytes.data() + 4);
    EXPECT_EQ(views.header.size(), 3u);
    EXPECT_EQ(views.payload.data(), bytes.data() + 7);
    EXPECT_EQ(views.payload.size(), 2u);
}

TEST(ParseDataViews, HeaderFillingTheFrameLeavesAnEmptyPayloadAtTheEnd) {
    // Ten bytes with header length 6 leave no payload. Its empty view points one past the end of
    // the frame rather than being null.
    auto bytes = withLength(6, 6);
    const auto views = RawMessageUtilities::parseDataViews(DataView(bytes.data(), bytes.size()));
    EXPECT_EQ(views.header.size(), 6u);
    EXPECT_EQ(views.payload.size(), 0u);
    EXPECT_EQ(views.payload.data(), bytes.data() + bytes.size());
}

TEST(ParseDataViews, DefaultViewsAreEmpty) {
    // Value-initialized views are null and zero-sized.
    RawMessageUtilities::MessageDataViews views;
    EXPECT_EQ(views.message.data(), nullptr);
    EXPECT_EQ(views.header.size(), 0u);
    EXPECT_EQ(views.payload.size(), 0u);
}

}  // namespace
