#include "abi/serialization/FrameWriter.h"

#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/VSync.pb.h"
#include "messaging/frames/RawMessageUtilities.h"
#include "support/errors/Errors.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Senvara;
using MessagingSystem::DataView;

std::string bytesOf(DataView view) {
    return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

proto_PackageDeclaration headerOfType(unsigned type) {
    proto_PackageDeclaration header;
    header.set_messagetype(type);
    header.mutable_sensorinfo()->mutable_deviceid();
    header.set_messageversionex("1.0.0");
    return header;
}

// The second template parameter is 0 in every instance.
static_assert(std::is_same_v<ProtobufMessage<proto_VSync>, ProtobufMessage<proto_VSync, 0>>);

template <typename Body>
std::string frameErrorOf(proto_PackageDeclaration header, Body body) {
    try {
        serializeProtoMessage(ProtobufMessage<Body>(std::move(header), std::move(body)));
    } catch (const SerializationError& error) {
        return error.what();
    }
    return "framed";
}

TEST(FrameWriter, FrameIsLengthHeaderBodyInPlace) {
    proto_HeartRate body;
    body.set_rate(72);
    body.mutable_timestamp()->mutable_systemtime()->set_seconds(5);
    const proto_PackageDeclaration header = headerOfType(3);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_HeartRate>(header, body));

    const std::string headerBytes = header.SerializeAsString();
    const std::string bodyBytes = body.SerializeAsString();
    const DataView whole = frame->getMessage();
    ASSERT_EQ(whole.size(), 4 + headerBytes.size() + bodyBytes.size());
    EXPECT_EQ(MessagingSystem::RawMessageUtilities::readInt32(whole, 0),
              static_cast<int>(headerBytes.size()));
    EXPECT_EQ(frame->getHeader().data(), whole.data() + 4);
    EXPECT_EQ(bytesOf(frame->getHeader()), headerBytes);
    EXPECT_EQ(frame->getPayload().data(), whole.data() + 4 + headerBytes.size());
    EXPECT_EQ(bytesOf(frame->getPayload()), bodyBytes);
}

TEST(FrameWriter, HeaderOf37BytesStartsTheFrameWith25000000) {
    proto_PackageDeclaration header = headerOfType(21);
    header.set_sender(std::string(22, 's'));
    ASSERT_EQ(header.ByteSizeLong(), 37u);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_VSync>(header, proto_VSync()));
    EXPECT_EQ(bytesOf(frame->getMessage()).substr(0, 4), std::string("\x25\0\0\0", 4));
}

TEST(FrameWriter, DefaultBodyGivesAnEmptyPayload) {
    const proto_PackageDeclaration header = headerOfType(28);
    const auto frame = serializeProtoMessage(ProtobufMessage<proto_VSync>(header, proto_VSync()));
    EXPECT_EQ(frame->getMessage().size(), 4 + header.ByteSizeLong());
    EXPECT_EQ(frame->getPayload().size(), 0u);
}

// The library would log these and send them; the receiving parser then refuses the whole frame.
TEST(FrameWriter, TextThatIsNotUtf8IsRefused) {
    proto_ByteMessage badId;
    badId.set_id("ok\xC3");
    EXPECT_EQ(frameErrorOf(headerOfType(16), badId), "Faied to serialize body");

    proto_SubscriptionList badSender;
    badSender.add_subscriptions();
    badSender.add_subscriptions()->set_sender("\xFF");
    EXPECT_EQ(frameErrorOf(headerOfType(24), badSender), "Faied to serialize body");

    proto_SubscriptionList badLocation;
    badLocation.add_subscriptions()->mutable_sensorinfo()->set_location(
        "\xED\xA0\x80");  // a UTF-16 surrogate
    EXPECT_EQ(frameErrorOf(headerOfType(24), badLocation), "Faied to serialize body");

    proto_PackageDeclaration badHeader = headerOfType(16);
    badHeader.set_sender("\xFF");
    EXPECT_EQ(frameErrorOf(badHeader, proto_ByteMessage()), "Faied to serialize header");
}

TEST(FrameWriter, ValidTextAndAnyBytesAreFramed) {
    proto_ByteMessage text;
    text.set_id("gr\xC3\xBC\xC3\x9F dich \xF0\x9F\x98\x80");
    EXPECT_EQ(frameErrorOf(headerOfType(16), text), "framed");
    proto_Audio audio;
    audio.set_buffer("\xFF\xFE\x00", 3);
    EXPECT_EQ(frameErrorOf(headerOfType(40), audio), "framed");
}

// A body the library cannot frame: only its size is ever asked for.
class OversizedBody final : public google::protobuf::Message {
public:
    Message* New(google::protobuf::Arena*) const override { return nullptr; }
    google::protobuf::Metadata GetMetadata() const override { return {}; }
    std::size_t ByteSizeLong() const override { return std::size_t{1} << 40; }
    int GetCachedSize() const override { return 0; }
};

class OversizedMessage final : public IProtoMessage {
public:
    const google::protobuf::Message& getBody() const override { return body; }
    const proto_PackageDeclaration& getPackageDeclaration() const override { return header; }

    proto_PackageDeclaration header = headerOfType(2);
    OversizedBody body;
};

// Sizes are checked before the frame buffer is allocated: a terabyte is never asked for.
TEST(FrameWriter, BodyOverIntMaxIsRefusedBeforeAllocating) {
    try {
        serializeProtoMessage(OversizedMessage());
        FAIL() << "framed an oversized body";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Faied to serialize body");
    }
}

}  // namespace
