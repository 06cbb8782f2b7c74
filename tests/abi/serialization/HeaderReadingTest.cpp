// A received header is read straight from its bytes when they are plainly framed: the record must be
// the one the parser and the header conversion make, and every header they refuse must be refused.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "abi/serialization/HeaderConversion.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/FrameBuilding.h"
#include "tests/abi/serialization/WireBytes.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Testing;

// Builds a header holding only field 6. Inside it, field 1 nests id and subId as fields 1 and 2,
// and field 2 holds location, so cases can give a sensor identity without going through the
// writer.
std::string sensor(const std::string& id, const std::string& subId, const std::string& location) {
    return bytesField(6, bytesField(1, bytesField(1, id) + bytesField(2, subId)) + bytesField(2, location));
}

// The header of a frame as the system's own writer makes it.
std::string written() {
    // Goes through toProto and SerializeAsString, so AsWritten and every case that appends fields
    // to it starts from the writer's own bytes; the destination stays empty.
    PackageDeclaration record(MessageType::CognitiveLoad, "1.1.0", 42, "client_7f3c2a10-5b8e-4d21-9a6f", "");
    record.setSensorInfo(SensorInfo("eyetracker-7", "0", "head"));
    return toProto(record).SerializeAsString();
}

// One parameter: name is the test name and the only text printed for it, and bytes is the
// serialized header put into a frame with an empty body.
struct HeaderCase {
    const char* name;
    std::string bytes;
};

// googletest finds this overload by argument lookup; printing only the name keeps raw header bytes
// out of failure output.
void PrintTo(const HeaderCase& headerCase, std::ostream* out) {
    *out << headerCase.name;
}

// The record as text, so two records compare field by field.
std::string describe(const PackageDeclaration& record) {
    // Joins every record field with bars, the type as its number, so the two reading paths compare
    // as one string. For AsWritten that is
    // 21|1.1.0|42|client_7f3c2a10-5b8e-4d21-9a6f||eyetracker-7|0|head, where the empty destination
    // leaves two bars together.
    const SensorInfo& sensorInfo = record.getSensorInfo();
    return std::to_string(toUnderlying(record.getMessageType())) + "|" + record.getMessageVersion() + "|" +
           std::to_string(record.getMessageLength()) + "|" + record.getSender() + "|" +
           record.getDestination() + "|" + sensorInfo.deviceId.id + "|" + sensorInfo.deviceId.subId + "|" +
           sensorInfo.location;
}

class HeaderReading : public ::testing::TestWithParam<HeaderCase> {};

// A differential check: the reference path parses with the generated class and fromProtoOwnFields,
// while the path under test reads the header out of a frame with an empty body. Both must accept
// the same inputs and yield the same record.
TEST_P(HeaderReading, GivesTheRecordTheParserAndConversionGive) {
    const std::string& bytes = GetParam().bytes;
    // Stays empty when the generated parser refuses the bytes.
    std::optional<std::string> plain;
    proto_PackageDeclaration parsed;
    if (parsed.ParseFromString(bytes)) {
        PackageDeclaration record;
        fromProtoOwnFields(parsed, record);
        plain = describe(record);
    }
    std::optional<std::string> read;
    // Only SerializationError is caught, and its text must be the parse failure with the header's
    // own byte count; any other exception escapes and fails the case.
    try {
        read = describe(received(frameBytes(bytes, ""))->getPackageDeclaration());
    } catch (const SerializationError& error) {
        EXPECT_EQ(error.what(), "Unable to parse proto messagefrom buffer with max length " +
                                    std::to_string(bytes.size()) + ".");
    }
    // Agreement on presence is checked first, and the message names which side was more lenient.
    EXPECT_EQ(read.has_value(), plain.has_value())
        << (plain ? "refused a header the parser takes" : "took a header the parser refuses");
    // Records are compared only when both sides produced one.
    if (read && plain) {
        EXPECT_EQ(*read, *plain);
    }
}

// Each case only demands agreement with the parser, while its name tells the outcome expected. For
// example, the type 2^32+21 must be read the way the parser reads it, and TypeInElevenBytes runs
// one byte past the ten a protobuf varint may take.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderReading,
    ::testing::Values(
        HeaderCase{"AsWritten", written()}, HeaderCase{"TypeOnly", varintField(1, 3)},
        HeaderCase{"TypeBeyond32BitsKeepsTheLowBits", varintField(1, (std::uint64_t{1} << 32) + 21)},
        HeaderCase{"TypeInTenBytes", tag(1, 0) + std::string(9, '\xFF') + "\x01"},
        HeaderCase{"TypeInElevenBytes", tag(1, 0) + std::string(10, '\xFF') + "\x01"},
        HeaderCase{"LengthOfSixtyFourBits", varintField(1, 3) + varintField(3, UINT64_MAX)},
        HeaderCase{"OldVersionNumberIgnored", varintField(1, 3) + varintField(2, 7)},
        HeaderCase{"EmptyVersionReadsAs100", varintField(1, 3) + bytesField(7, "")},
        HeaderCase{"LaterFieldsWin",
                   written() + varintField(1, 9) + bytesField(4, "other") + bytesField(7, "2.0.0")},
        HeaderCase{"EmptyTextOverwrites", written() + bytesField(4, "")},
        HeaderCase{"SensorOccurrencesMerge", sensor("a", "b", "c") + bytesField(6, bytesField(2, "later"))},
        HeaderCase{"DeviceOccurrencesMerge",
                   sensor("a", "b", "c") + bytesField(6, bytesField(1, bytesField(2, "z")))},
        HeaderCase{"KnownNumberOtherWireTypeIsUnknown",
                   written() + varintField(4, 5) + tag(1, 2) + varint(0)},
        HeaderCase{"SensorAsVarintIsUnknown", varintField(1, 3) + varintField(6, 1)},
        HeaderCase{"UnknownFields",
                   written() + bytesField(40, "x") + tag(41, 5) + "abcd" + tag(42, 1) + "12345678"},
        HeaderCase{"SenderNotUtf8", varintField(1, 3) + bytesField(4, "\xFF")},
        HeaderCase{"DestinationNotUtf8", varintField(1, 3) + bytesField(5, "\xC3")},
        HeaderCase{"VersionNotUtf8", varintField(1, 3) + bytesField(7, "1.0.0\xED\xA0\x80")},
        HeaderCase{"OverwrittenTextNotUtf8", bytesField(4, "\xFF") + bytesField(4, "fine")},
        HeaderCase{"DeviceIdNotUtf8", sensor("\xFF", "", "")},
        HeaderCase{"SubIdNotUtf8", sensor("", "\xFF", "")},
        HeaderCase{"LocationNotUtf8", sensor("", "", "\xFF")},
        HeaderCase{"UnknownTextNotUtf8IsBytes", written() + bytesField(40, "\xFF")},
        HeaderCase{"SensorCutShortInside", varintField(1, 3) + bytesField(6, tag(2, 2) + varint(9) + "ab")},
        HeaderCase{"DeviceWithGroup",
                   varintField(1, 3) + bytesField(6, bytesField(1, tag(5, 3) + tag(5, 4)))},
        HeaderCase{"SensorWithUnclosedGroup", varintField(1, 3) + bytesField(6, tag(5, 3))},
        HeaderCase{"GroupAtTop", written() + tag(9, 3) + varintField(1, 1) + tag(9, 4)},
        HeaderCase{"EndGroupAtTop", written() + tag(9, 4)},
        HeaderCase{"ZeroTag", written() + std::string(1, '\0')},
        HeaderCase{"ZeroTagInsideSensor", varintField(1, 3) + bytesField(6, std::string(1, '\0'))},
        HeaderCase{"FieldNumberZero", written() + bytesField(0, "a")},
        HeaderCase{"WireTypeSeven", written() + tag(9, 7)},
        HeaderCase{"TextCutShort", varintField(1, 3) + tag(4, 2) + varint(9) + "ab"},
        HeaderCase{"TagInFiveBytes", std::string("\x88\x80\x80\x80\x00\x03", 6)},
        HeaderCase{"TagBeyond32Bits", varintField(1, 3) + std::string("\x88\x80\x80\x80\x10\x03", 6)},
        HeaderCase{"FixedCutShort", varintField(1, 3) + tag(9, 1) + "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
