/*
 * Checks serializeProtoMessage and serializeSizedProtoMessage. The frame they build is a four-byte
 * header length, then the header bytes, then the body bytes, and the returned views point into
 * that one buffer. Text that is not UTF-8 in the header or the body is refused with a
 * SerializationError whose text names the failing part. A body too large for the length is refused
 * the same way, and errors are compared as text through errorTextOf. The last suite builds a
 * header straight from a PackageDeclaration record and requires the same frame, or the same error,
 * as building it from toProto of that record.
 */
#include "abi/serialization/FrameWriter.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/VSync.pb.h"
#include "abi/serialization/HeaderConversion.h"
#include "messaging/frames/RawMessageUtilities.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/ErrorText.h"
#include "tests/abi/serialization/FrameBuilding.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Senvara;
using namespace Qelt::Testing;
using MessagingSystem::DataView;

// The second template parameter is 0 in every instance.
static_assert(std::is_same_v<ProtobufMessage<proto_VSync>, ProtobufMessage<proto_VSync, 0>>);

// The header and body are taken by value and moved into the ProtobufMessage. The frame is
// discarded, and only the error text or "no exception" is returned.
template <typename Body>
std::string frameErrorOf(proto_PackageDeclaration header, Body body) {
    return errorTextOf<SerializationError>(
        [&] { serializeProtoMessage(ProtobufMessage<Body>(std::move(header), std::move(body))); });
}

// A heart-rate body with a nested timestamp gives a non-empty payload, so the payload's placement
// after the header can be checked.
TEST(FrameWriter, FrameIsLengthHeaderBodyInPlace) {
    proto_HeartRate body;
    body.set_rate(72);
    body.mutable_timestamp()->mutable_systemtime()->set_seconds(5);
    const proto_PackageDeclaration header = headerFor(3);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_HeartRate>(header, body));

    const std::string headerBytes = header.SerializeAsString();
    const std::string bodyBytes = body.SerializeAsString();
    const DataView whole = frame->getMessage();
    // The frame adds exactly the four length bytes, with no padding between the parts.
    ASSERT_EQ(whole.size(), 4 + headerBytes.size() + bodyBytes.size());
    EXPECT_EQ(MessagingSystem::RawMessageUtilities::readInt32(whole, 0),
              static_cast<int>(headerBytes.size()));
    // The pointers are compared, not just the bytes, so the header and payload views are shown to
    // lie inside the frame's buffer instead of in copies.
    EXPECT_EQ(frame->getHeader().data(), whole.data() + 4);
    EXPECT_EQ(bytesOf(frame->getHeader()), headerBytes);
    EXPECT_EQ(frame->getPayload().data(), whole.data() + 4 + headerBytes.size());
    EXPECT_EQ(bytesOf(frame->getPayload()), bodyBytes);
}

// A header of type 21 with a 24-character sender comes to 37 bytes. That size is asserted first,
// so a header change fails here. 37 is 0x25, and the length word holds it with its low byte first.
TEST(FrameWriter, HeaderOf37BytesStartsTheFrameWith25000000) {
    proto_PackageDeclaration header = headerFor(21);
    header.set_sender(std::string(24, 's'));
    ASSERT_EQ(header.ByteSizeLong(), 37u);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_VSync>(header, proto_VSync()));
    EXPECT_EQ(bytesOf(frame->getMessage()).substr(0, 4), std::string("\x25\0\0\0", 4));
}

// A default VSync serializes to zero bytes, so the frame is only the length word and the header.
TEST(FrameWriter, DefaultBodyGivesAnEmptyPayload) {
    const proto_PackageDeclaration header = headerFor(28);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_VSync>(header, proto_VSync()));
    EXPECT_EQ(frame->getMessage().size(), 4 + header.ByteSizeLong());
    EXPECT_EQ(frame->getPayload().size(), 0u);
}

// The library would log these and send them; the receiving parser then refuses the whole frame.
TEST(FrameWriter, TextThatIsNotUtf8IsRefused) {
    proto_ByteMessage badId;
    badId.set_id("ok\xC3");
    EXPECT_EQ(frameErrorOf(headerFor(16), badId), "Faied to serialize body");

    proto_SubscriptionList badSender;
    badSender.add_subscriptions();
    // The first entry is valid and only the second holds the bad text, so every repeated entry is
    // checked, not just the first.
    badSender.add_subscriptions()->set_sender("\xFF");
    EXPECT_EQ(frameErrorOf(headerFor(24), badSender), "Faied to serialize body");

    proto_SubscriptionList badLocation;
    // The bad text sits inside a nested sensor info of an entry, two messages deep in the body.
    badLocation.add_subscriptions()->mutable_sensorinfo()->set_location(
        "\xED\xA0\x80");  // a UTF-16 surrogate
    EXPECT_EQ(frameErrorOf(headerFor(24), badLocation), "Faied to serialize body");

    // The body is valid here, and the error text names the header, so the text tells which part
    // failed.
    proto_PackageDeclaration badHeader = headerFor(16);
    badHeader.set_sender("\xFF");
    EXPECT_EQ(frameErrorOf(badHeader, proto_ByteMessage()), "Faied to serialize header");
}

// Every text of the header is checked, whichever field holds the bad bytes.
struct HeaderText {
    const char* name;
    // Puts the bad text into one field of an otherwise valid header.
    void (*spoil)(proto_PackageDeclaration&);
};

void PrintTo(const HeaderText& text, std::ostream* out) {
    *out << text.name;
}

class FrameWriterHeaderText : public ::testing::TestWithParam<HeaderText> {};

// The default ByteMessage body is valid, so any error must come from the spoiled header field.
TEST_P(FrameWriterHeaderText, NotUtf8IsRefused) {
    proto_PackageDeclaration header = headerFor(16);
    GetParam().spoil(header);
    EXPECT_EQ(frameErrorOf(header, proto_ByteMessage()), "Faied to serialize header");
}

// One bad text is shared by the header suite and the record suite.
constexpr const char* notUtf8 = "ok\xC3";

// Each of these six cases spoils a different header text field, including the three nested in the
// sensor info.
INSTANTIATE_TEST_SUITE_P(
    Fields, FrameWriterHeaderText,
    ::testing::Values(
        HeaderText{"Sender", [](proto_PackageDeclaration& header) { header.set_sender(notUtf8); }},
        HeaderText{"Destination", [](proto_PackageDeclaration& header) { header.set_destination(notUtf8); }},
        HeaderText{"Version", [](proto_PackageDeclaration& header) { header.set_messageversionex(notUtf8); }},
        HeaderText{"DeviceId",
                   [](proto_PackageDeclaration& header) {
                       header.mutable_sensorinfo()->mutable_deviceid()->set_id(notUtf8);
                   }},
        HeaderText{"SubId",
                   [](proto_PackageDeclaration& header) {
                       header.mutable_sensorinfo()->mutable_deviceid()->set_subid(notUtf8);
                   }},
        HeaderText{
            "Location",
            [](proto_PackageDeclaration& header) { header.mutable_sensorinfo()->set_location(notUtf8); }}),
    [](const ::testing::TestParamInfo<HeaderText>& info) { return std::string(info.param.name); });

// Valid multi-byte text in a string field passes. The audio buffer takes any bytes, and the
// explicit length 3 keeps the zero byte, which a plain C string would cut off.
TEST(FrameWriter, ValidTextAndAnyBytesAreFramed) {
    proto_ByteMessage text;
    text.set_id("gr\xC3\xBC\xC3\x9F dich \xF0\x9F\x98\x80");
    EXPECT_EQ(frameErrorOf(headerFor(16), text), "no exception");
    proto_Audio audio;
    audio.set_buffer("\xFF\xFE\x00", 3);
    EXPECT_EQ(frameErrorOf(headerFor(40), audio), "no exception");
}

// A body the library cannot frame: only its size is ever asked for.
class OversizedBody final : public google::protobuf::Message {
public:
    // These overrides exist only so the class can be instantiated; the size is the only value the
    // test relies on.
    Message* New(google::protobuf::Arena*) const override { return nullptr; }
    google::protobuf::Metadata GetMetadata() const override { return {}; }
    // 2 to the 40th is 1099511627776, far beyond the 2147483647 that a signed 32-bit length can
    // hold.
    std::size_t ByteSizeLong() const override { return std::size_t{1} << 40; }
    int GetCachedSize() const override { return 0; }
};

// IProtoMessage is implemented by hand to pair the oversized body with an ordinary header.
class OversizedMessage final : public IProtoMessage {
public:
    const google::protobuf::Message& getBody() const override { return body; }
    const proto_PackageDeclaration& getPackageDeclaration() const override { return header; }

    // A normal header of type 2, so the refusal can only come from the body's size.
    proto_PackageDeclaration header = headerFor(2);
    OversizedBody body;
};

// Sizes are checked before the frame buffer is allocated: a terabyte is never asked for.
TEST(FrameWriter, BodyOverIntMaxIsRefusedBeforeAllocating) {
    // The test finishing at all shows no terabyte buffer was allocated, and the text shows the
    // body was blamed.
    EXPECT_EQ(errorTextOf<SerializationError>([] { serializeProtoMessage(OversizedMessage()); }),
              "Faied to serialize body");
}

// The header written straight from its record is byte for byte the generated header's, for every kind
// of value, and a text that is not UTF-8 is refused the same way.
struct RecordCase {
    const char* name;
    std::function<void(PackageDeclaration&)> change;
};

void PrintTo(const RecordCase& recordCase, std::ostream* out) {
    *out << recordCase.name;
}

class HeaderFromRecord : public ::testing::TestWithParam<RecordCase> {};

// Turns either outcome into one string, so the frames and the errors of both paths are compared
// with a single EXPECT_EQ.
std::string frameOrError(
    const std::function<std::unique_ptr<const MessagingSystem::IIndexedRawMessage>()>& write) {
    try {
        return bytesOf(write()->getMessage());
    } catch (const SerializationError& error) {
        return std::string("error: ") + error.what();
    }
}

// Both paths get the same record after the change, the same body and the same body size, so any
// difference comes from how the header is written.
TEST_P(HeaderFromRecord, IsTheGeneratedHeadersBytes) {
    PackageDeclaration record(MessageType::HeartRate, "1.0.0", 4, "client_1", "");
    record.setSensorInfo(SensorInfo("device", "1", "wrist"));
    GetParam().change(record);
    proto_HeartRate body;
    body.set_rate(61);
    const std::size_t bodySize = body.ByteSizeLong();
    // The direct path writes the header from the record itself.
    const std::string direct =
        frameOrError([&] { return serializeSizedProtoMessage(record, body, bodySize); });
    // The generated path converts the record to proto_PackageDeclaration first, and its output is
    // the reference.
    const std::string generated =
        frameOrError([&] { return serializeSizedProtoMessage(toProto(record), body, body.ByteSizeLong()); });
    EXPECT_EQ(direct, generated);
}


// The lengths probe protobuf varint boundaries. A 127-byte sender needs a one-byte length prefix,
// 128 needs two, and 20000, being above 16384, needs three. UINT32_MAX and UINT64_MAX give the
// longest type and length varints, and the NotUtf8 cases require the same error from both paths.
INSTANTIATE_TEST_SUITE_P(
    Records, HeaderFromRecord,
    ::testing::Values(
        RecordCase{"AsMade", [](PackageDeclaration&) {}},
        RecordCase{"Default", [](PackageDeclaration& r) { r = PackageDeclaration(); }},
        RecordCase{"LargestType",
                   [](PackageDeclaration& r) { r.setMessageType(static_cast<MessageType>(UINT32_MAX)); }},
        RecordCase{"LengthZero", [](PackageDeclaration& r) { r.setMessageLength(0); }},
        RecordCase{"Length128", [](PackageDeclaration& r) { r.setMessageLength(128); }},
        RecordCase{"LargestLength", [](PackageDeclaration& r) { r.setMessageLength(UINT64_MAX); }},
        RecordCase{"Sender127", [](PackageDeclaration& r) { r.setSender(std::string(127, 's')); }},
        RecordCase{"Sender128", [](PackageDeclaration& r) { r.setSender(std::string(128, 's')); }},
        RecordCase{"Sender20000", [](PackageDeclaration& r) { r.setSender(std::string(20000, 's')); }},
        RecordCase{"Destination", [](PackageDeclaration& r) { r.setDestination("runtime"); }},
        RecordCase{"NoVersion", [](PackageDeclaration& r) { r.setMessageVersion(""); }},
        RecordCase{"PreReleaseVersion", [](PackageDeclaration& r) { r.setMessageVersion("1.0.0-beta"); }},
        RecordCase{"DefaultSensor", [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo()); }},
        RecordCase{"SubIdOnly", [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo("", "2", "")); }},
        RecordCase{"LongLocation",
                   [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo("", "", std::string(200, 'l'))); }},
        RecordCase{"SenderNotUtf8", [](PackageDeclaration& r) { r.setSender(notUtf8); }},
        RecordCase{"DestinationNotUtf8", [](PackageDeclaration& r) { r.setDestination(notUtf8); }},
        RecordCase{"VersionNotUtf8", [](PackageDeclaration& r) { r.setMessageVersion(notUtf8); }},
        RecordCase{"DeviceIdNotUtf8",
                   [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo(notUtf8, "", "")); }},
        RecordCase{"SubIdNotUtf8",
                   [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo("", notUtf8, "")); }},
        RecordCase{"LocationNotUtf8",
                   [](PackageDeclaration& r) { r.setSensorInfo(SensorInfo("", "", notUtf8)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
