/*
 * Checks ProtobufOutboundMessageFactory and ProtobufInboundMessageFactory against each other and
 * against the frame writer. Typed tests run every message class through serialization, rebuild a
 * received frame from the bytes alone and convert it back. They check the header fields, where the
 * version and sensor identity come from, and the refusal of unnamed types. Parameter tables pair
 * frame types with the wrong converter, and header version texts with being carried or refused.
 * The remaining tests pin single edge cases: empty and truncated bodies, timestamp overflow,
 * invalid subscription ranges, the exact header the outbound side writes, UTF-8 refusal and the
 * null checks of SerializedMessage.
 */
#include <functional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/ErrorText.h"
#include "tests/abi/serialization/FrameBuilding.h"
#include "tests/abi/serialization/SampleMessages.h"
#include "tests/common/LogCapture.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Testing;
using ::testing::ElementsAre;

// Requires operator== and, for data-frame classes, also isEqual to hold, printing both messages
// when == fails.
template <typename T>
void expectSameMessage(const T& actual, const T& expected) {
    EXPECT_TRUE(actual == expected) << "got      " << ::testing::PrintToString(actual) << "\nexpected "
                                    << ::testing::PrintToString(expected);
    if constexpr (isDataFrame<T>) {
        EXPECT_TRUE(actual.isEqual(expected)) << "samples differ";
    }
}

// Typed fixture giving each message class a fresh pair of factories.
template <typename T>
class EveryMessageClass : public ::testing::Test {
protected:
    ProtobufOutboundMessageFactory outbound;
    ProtobufInboundMessageFactory inbound;
};

// AllMessageClasses instantiated with ::testing::Types supplies the class list.
TYPED_TEST_SUITE(EveryMessageClass, AllMessageClasses<::testing::Types>);

// Version 1.0.7 differs from the class defaults, so its survival through header and conversion is
// visible; the header's length must equal the payload size in bytes.
TYPED_TEST(EveryMessageClass, SurvivesBothFactories) {
    using T = TypeParam;
    T original = sampleMessage<T>();
    original.setVersion(MessageVersion("1.0.7"));

    const auto framed = this->outbound.serializeMessage(original, "sender_1", "destination");
    const PackageDeclaration& header = framed->getPackageDeclaration();
    EXPECT_EQ(header.getMessageType(), MessageTypeTraits::typeOf<T>());
    EXPECT_EQ(header.getMessageLength(), framed->getPayloadData().size());
    EXPECT_EQ(header.getMessageVersion(), "1.0.7");
    EXPECT_EQ(header.getSender(), "sender_1");
    EXPECT_EQ(header.getDestination(), "destination");
    // Only sensor-data classes copy their sensor identity into the header; the others write the
    // default SensorInfo.
    if constexpr (isSensorData<T>) {
        EXPECT_EQ(header.getSensorInfo(), original.sensorInfo);
    } else {
        EXPECT_EQ(header.getSensorInfo(), SensorInfo());
    }

    // Received as a peer would receive it: the bytes only.
    const auto arrived = received(bytesOf(framed->getMessageData()));
    // Re-framing from the bytes must leave the header bytes unchanged.
    EXPECT_EQ(bytesOf(arrived->getHeaderData()), bytesOf(framed->getHeaderData()));
    // this->inbound depends on the template parameter, so the template keyword is needed to call
    // the member template convert.
    const std::unique_ptr<T> converted = this->inbound.template convert<T>(*arrived);
    ASSERT_TRUE(converted);
    expectSameMessage(*converted, original);
    EXPECT_EQ(converted->getVersion().toString(), "1.0.7");
}

// The factory's frame is the frame writer's frame of the same header and body, byte for byte.
TYPED_TEST(EveryMessageClass, FrameIsTheWritersFrameOfItsHeaderAndBody) {
    using T = TypeParam;
    // Compares against serializeProtoMessage given the factory's own header and the class's
    // toProto body.
    const T original = sampleMessage<T>();
    const auto framed = this->outbound.serializeMessage(original, "sender_1", "");
    const auto written = serializeProtoMessage(
        ProtobufMessage<ProtoOf<T>>(toProto(framed->getPackageDeclaration()), toProto(original)));
    EXPECT_EQ(bytesOf(framed->getMessageData()), bytesOf(written->getMessage()));
}

// Sensor data takes its identity from the header alone; every other class ignores the header's.
TYPED_TEST(EveryMessageClass, TakesTheSensorIdentityFromTheHeaderOnlyForSensorData) {
    using T = TypeParam;
    const T original = sampleMessage<T>();
    const auto framed = this->outbound.serializeMessage(original, "", "");
    // A fresh header of the class's type with version 1.1.0 and only a location, put in front of
    // the factory's payload.
    proto_PackageDeclaration header = headerFor(toUnderlying(MessageTypeTraits::typeOf<T>()), "1.1.0");
    header.mutable_sensorinfo()->set_location("from the header");
    const auto converted =
        this->inbound.template convert<T>(*received(header, bytesOf(framed->getPayloadData())));
    // Sensor data ends up with exactly the header's identity, dropping its own. Other classes
    // equal the original except for the version, which is taken from the header.
    if constexpr (isSensorData<T>) {
        EXPECT_EQ(converted->sensorInfo, SensorInfo("", "", "from the header"));
    } else {
        T expected = original;
        expected.setVersion(MessageVersion("1.1.0"));
        expectSameMessage(*converted, expected);
    }
}

// An empty body converts to the default object; the empty version text reads as 1.0.0, and the
// header's device id reaches only sensor-data classes.
TYPED_TEST(EveryMessageClass, EmptyBodyGivesTheDefaultObjectWithTheHeaderData) {
    using T = TypeParam;
    proto_PackageDeclaration header = headerFor(toUnderlying(MessageTypeTraits::typeOf<T>()), "");
    header.mutable_sensorinfo()->mutable_deviceid()->set_id("device");
    const auto converted = this->inbound.template convert<T>(*received(header, ""));
    T expected;
    expected.setVersion(MessageVersion("1.0.0"));
    if constexpr (isSensorData<T>) {
        expected.sensorInfo = SensorInfo("device", "", "");
    }
    if constexpr (std::is_same_v<T, SessionControlSignal>) {
        // A signal without an ABI version comes from a runtime that predates it.
        expected.endpointAbiVersion = semver::version(1, 0, 0);
    }
    expectSameMessage(*converted, expected);
}

// Types 7, 8, 50 and the largest 32-bit value have no name, so the error shows unknownType_ with
// the number, whatever class was asked for.
TYPED_TEST(EveryMessageClass, RefusesAFrameOfAnUnnamedType) {
    using T = TypeParam;
    for (std::uint32_t type : {7u, 8u, 50u, 4294967295u}) {
        EXPECT_EQ(
            errorTextOf<SerializationError>(
                [&] { this->inbound.template convert<T>(*received(headerFor(type), "")); }),
            "Cannot deserialize a unknownType_" + std::to_string(type) + " to a " + getMessageTypeName<T>());
    }
}

TYPED_TEST(EveryMessageClass, SerializeMessageGivesTheBytesOfSerialize) {
    using T = TypeParam;
    const T original = sampleMessage<T>();
    // Calls through the interface, comparing serializeMessage with serialize byte for byte.
    IOutboundMessageFactory& factory = this->outbound;
    EXPECT_EQ(bytesOf(factory.serializeMessage(original, "s", "")->getMessageData()),
              bytesOf(factory.serialize(original, "s", "")->getMessageData()));
}

// One wrong pairing: the frame's type number, the converter to call on it, and the error text
// expected.
struct WrongType {
    const char* name;
    std::uint32_t frameType;
    // Each table entry stores a generic lambda here, so one field holds a different converter per
    // case.
    std::function<void(IInboundMessageFactory&, const IMessage&)> convert;
    const char* error;
};

// googletest prints a parameter through this operator; only the name is printed.
std::ostream& operator<<(std::ostream& out, const WrongType& wrongType) {
    return out << wrongType.name;
}

class InboundRefusesWrongType : public ::testing::TestWithParam<WrongType> {};

// The body is a valid heart-rate body whatever the type, so the refusal has to come from comparing
// the header type with the requested class, and it logs nothing.
TEST_P(InboundRefusesWrongType, BeforeLookingAtTheBody) {
    ProtobufInboundMessageFactory factory;
    proto_HeartRate heartRate;
    heartRate.set_rate(60);
    const auto frame = received(headerFor(GetParam().frameType), heartRate.SerializeAsString());
    LogCapture log;
    EXPECT_EQ(errorTextOf<SerializationError>([&] { GetParam().convert(factory, *frame); }),
              GetParam().error);
    EXPECT_TRUE(log.lines().empty());
}

// The expected texts show the numbers in use: 21 CognitiveLoad, 3 HeartRate, 26 FacialEmg, 18
// PPGFrame, 0 null, 1 PackageDeclaration and 34 ConnectionInfo, while 7 and 50 have no name.
INSTANTIATE_TEST_SUITE_P(
    Pairs, InboundRefusesWrongType,
    ::testing::Values(
        WrongType{"CognitiveLoadAsHeartRate", 21, [](auto& f, auto& m) { f.toHeartRate(m); },
                  "Cannot deserialize a CognitiveLoad to a HeartRate"},
        WrongType{"HeartRateAsCognitiveLoad", 3, [](auto& f, auto& m) { f.toCognitiveLoad(m); },
                  "Cannot deserialize a HeartRate to a CognitiveLoad"},
        WrongType{"FacialEmgAsItsFrame", 26, [](auto& f, auto& m) { f.toFacialEMGFrame(m); },
                  "Cannot deserialize a FacialEmg to a FacialEmgFrame"},
        WrongType{"PpgFrameAsPpg", 18, [](auto& f, auto& m) { f.toPPG(m); },
                  "Cannot deserialize a PPGFrame to a PPG"},
        WrongType{"NullAsVSync", 0, [](auto& f, auto& m) { f.toVSync(m); },
                  "Cannot deserialize a null to a VSync"},
        WrongType{"HeaderTypeAsSubscriptionList", 1, [](auto& f, auto& m) { f.toSubscriptionList(m); },
                  "Cannot deserialize a PackageDeclaration to a SubscriptionList"},
        WrongType{"ConnectionInfoAsQuery", 34, [](auto& f, auto& m) { f.toConnectionInfoQuery(m); },
                  "Cannot deserialize a ConnectionInfo to a ConnectionInfoQuery"},
        WrongType{"Type7AsSubscriptionResultList", 7, [](auto& f, auto& m) { f.toSubscriptionResultList(m); },
                  "Cannot deserialize a unknownType_7 to a SubscriptionResultList"},
        WrongType{"Type50AsAudio", 50, [](auto& f, auto& m) { f.toAudio(m); },
                  "Cannot deserialize a unknownType_50 to a Audio"}),
    [](const auto& info) { return std::string(info.param.name); });

class InboundFactory : public ::testing::Test {
protected:
    ProtobufInboundMessageFactory factory;
};

// A two-part version fails the semantic-version check; a 300-digit one is refused with the same
// exception type.
TEST_F(InboundFactory, HeaderVersionMustBeAMessageVersion) {
    EXPECT_EQ(
        errorTextOf<std::invalid_argument>([&] { factory.toHeartRate(*received(headerFor(3, "1.2"), "")); }),
        "Version string does not comply with Semantic Versioning 2.0.0.");
    EXPECT_THROW(factory.toSubscriptionList(*received(headerFor(24, std::string(300, '1')), "")),
                 std::invalid_argument);
}

// The header's version text as a cognitive-load frame (class version 1.1.0) and a PPG frame (1.0.0, reaching
// its samples) receive it: the class's own version and any other message version are carried, every
// other text is refused with the version check's text, also when it only starts like the class version.
struct HeaderVersionCase {
    const char* name;
    std::string text;
    const char* carried;  // null when refused
    // Expected exception text when carried is null.
    const char* error;
};

class HeaderVersionText : public ::testing::TestWithParam<HeaderVersionCase> {
protected:
    ProtobufInboundMessageFactory factory;
    ProtobufOutboundMessageFactory outbound;
};

// Both converters must agree: either refusal with the same text, or the text carried on the object
// and, for the PPG frame, on each of its samples.
TEST_P(HeaderVersionText, IsCarriedOrRefusedAsTheVersionCheckSays) {
    const HeaderVersionCase& param = GetParam();
    const auto load = [&] { return factory.toCognitiveLoad(*received(headerFor(21, param.text), "")); };
    // A real PPGFrame body, so the frame converter reaches its samples instead of stopping at an
    // empty body.
    const std::string ppgBody =
        bytesOf(outbound.serialize(sampleMessage<PPGFrame>(), "", "")->getPayloadData());
    const auto frame = [&] { return factory.toPPGFrame(*received(headerFor(18, param.text), ppgBody)); };
    if (param.carried == nullptr) {
        EXPECT_EQ(errorTextOf<std::invalid_argument>([&] { load(); }), param.error);
        EXPECT_EQ(errorTextOf<std::invalid_argument>([&] { frame(); }), param.error);
        return;
    }
    EXPECT_EQ(load()->getVersion().toString(), param.carried);
    const auto converted = frame();
    EXPECT_EQ(converted->getVersion().toString(), param.carried);
    for (const PPG& sample : converted->data) {
        EXPECT_EQ(sample.getVersion().toString(), param.carried);
    }
}

// The first text is for strings that are not semantic versions at all, the second for valid ones
// that MessageVersion does not accept, such as build metadata or a dotted pre-release.
constexpr const char* notSemantic = "Version string does not comply with Semantic Versioning 2.0.0.";
constexpr const char* notMessageVersion = "Version string is not a MessageVersion.";

// An empty text is carried as 1.0.0; 1.1.0-beta is carried, while 1.0.0-alpha.1 and 1.1.0+build
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeaderVersionText,
    ::testing::Values(HeaderVersionCase{"CognitiveLoadClassVersion", "1.1.0", "1.1.0", nullptr},
                      HeaderVersionCase{"PpgClassVersion", "1.0.0", "1.0.0", nullptr},
                      HeaderVersionCase{"OtherVersion", "2.3.4", "2.3.4", nullptr},
                      HeaderVersionCase{"PreRelease", "1.1.0-beta", "1.1.0-beta", nullptr},
                      HeaderVersionCase{"Empty", "", "1.0.0", nullptr},
                      HeaderVersionCase{"TwoNumbers", "1.1", nullptr, notSemantic},
                      HeaderVersionCase{"LeadingZero", "01.1.0", nullptr, notSemantic},
                      HeaderVersionCase{"TrailingBlank", "1.1.0 ", nullptr, notSemantic},
                      HeaderVersionCase{"TrailingNul", std::string("1.1.0\0", 6), nullptr, notSemantic},
                      HeaderVersionCase{"ClassVersionWithBuild", "1.1.0+build", nullptr, notMessageVersion},
                      HeaderVersionCase{"DottedPreRelease", "1.0.0-alpha.1", nullptr, notMessageVersion}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads 1.0.0, so the numeric field plays no part once the text is empty.
TEST_F(InboundFactory, HeaderWithoutVersionTextGives100WhateverTheOldNumberSays) {
    // The deprecated numeric version, field 2, holding 7.
    const std::string header = headerFor(21, "").SerializeAsString() + "\x10\x07";
    EXPECT_EQ(factory.toCognitiveLoad(*received(frameBytes(header, "")))->getVersion().toString(), "1.0.0");
}

// Type 21 takes its version, device id and location from the header, with subId left empty.
TEST_F(InboundFactory, CognitiveLoadTakesVersionAndSensorFromTheHeader) {
    proto_PackageDeclaration header = headerFor(21, "1.1.0");
    header.mutable_sensorinfo()->mutable_deviceid()->set_id("glasses");
    header.mutable_sensorinfo()->set_location("face");
    const auto load = factory.toCognitiveLoad(*received(header, ""));
    EXPECT_EQ(load->getVersion().toString(), "1.1.0");
    EXPECT_EQ(load->sensorInfo, SensorInfo("glasses", "", "face"));
}

// The sample frame holds three samples; each gets the header version 1.0.3 and no sensor identity.
TEST_F(InboundFactory, FrameVersionReachesEverySample) {
    ProtobufOutboundMessageFactory outbound;
    const auto framed = outbound.serialize(sampleMessage<PPGFrame>(), "", "");
    const auto frame =
        factory.toPPGFrame(*received(headerFor(18, "1.0.3"), bytesOf(framed->getPayloadData())));
    ASSERT_EQ(frame->data.size(), 3u);
    EXPECT_EQ(frame->getVersion().toString(), "1.0.3");
    for (const PPG& sample : frame->data) {
        EXPECT_EQ(sample.getVersion().toString(), "1.0.3");
        EXPECT_EQ(sample.sensorInfo, SensorInfo());
    }
}

// Each call builds a new object, as the different addresses show, yet the two compare equal.
TEST_F(InboundFactory, ConvertingTwiceGivesTwoEqualObjects) {
    ProtobufOutboundMessageFactory outbound;
    const auto framed = outbound.serialize(sampleMessage<SubscriptionResultList>(), "", "");
    const auto first = factory.toSubscriptionResultList(*framed);
    const auto second = factory.toSubscriptionResultList(*framed);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(*first == *second);
}

// The reported max length is the body's byte count, 4.
TEST_F(InboundFactory, BodyThatDoesNotParseIsReportedWithItsSize) {
    const std::string truncated(
        "\x0a\x05"
        "ab",
        4);
    EXPECT_EQ(
        errorTextOf<SerializationError>([&] { factory.toByteMessage(*received(headerFor(16), truncated)); }),
        "Unable to parse proto messagefrom buffer with max length 4.");
}

// Seconds beyond what 64-bit microseconds hold would overflow while converting.
TEST_F(InboundFactory, TimeStampBeyond64BitMicrosecondsIsRefused) {
    proto_HeartRate body;
    body.mutable_timestamp()->mutable_hardwaretime()->set_seconds(9223372036855);
    EXPECT_THROW(factory.toHeartRate(*received(headerFor(3), body.SerializeAsString())), SerializationError);
}

// The second subscription's range does not parse, so the whole list conversion throws rather than
// keeping the first entry.
TEST_F(InboundFactory, InvalidSubscriptionRangeFailsTheWholeList) {
    proto_SubscriptionList body;
    body.add_subscriptions()->set_versionsemantic("1.0.0");
    body.add_subscriptions()->set_versionsemantic("not a range");
    EXPECT_EQ(errorTextOf<std::invalid_argument>(
                  [&] { factory.toSubscriptionList(*received(headerFor(24), body.SerializeAsString())); }),
              "Version string does not comply with Semantic Versioning 2.0.0 or not supported operations.");
}

// Type 42 decodes as SubscriptionResultList and length 999 is carried unchecked. A null frame and
// an unparsable header both throw SerializationError, and nothing is logged, unlike on the facade
// path.
TEST_F(InboundFactory, CreateSerializedMessageDecodesTheHeader) {
    proto_PackageDeclaration header = headerFor(42, "1.0.0");
    header.set_sender("runtime");
    header.set_messagelength(999);
    const auto message =
        factory.createSerializedMessage(receivedFrame(frameBytes(header.SerializeAsString(), "")));
    EXPECT_EQ(message->getPackageDeclaration().getMessageType(), MessageType::SubscriptionResultList);
    EXPECT_EQ(message->getPackageDeclaration().getSender(), "runtime");
    EXPECT_EQ(message->getPackageDeclaration().getMessageLength(), 999u);

    LogCapture log;
    EXPECT_EQ(errorTextOf<SerializationError>([&] { factory.createSerializedMessage(nullptr); }),
              "Cannot parse a null message");
    EXPECT_THROW(factory.createSerializedMessage(receivedFrame(frameBytes("\xFF\xFF", ""))),
                 SerializationError);
    EXPECT_TRUE(log.lines().empty());
}

class OutboundFactory : public ::testing::Test {
protected:
    // A header that does not parse fails the test, yet the object is still returned.
    static proto_PackageDeclaration headerOf(const IMessage& message) {
        proto_PackageDeclaration header;
        EXPECT_TRUE(header.ParseFromString(bytesOf(message.getHeaderData())));
        return header;
    }

    ProtobufOutboundMessageFactory factory;
};

// Only type, sensor identity (with its empty device) and version text are written: no deprecated version,
// no length for an empty body, no sender and no destination.
TEST_F(OutboundFactory, EmptySenderAndDestinationAreAbsentAndTheSensorIdentityPresent) {
    // Byte equality with this hand-built header rules out any other field. mutable_deviceid makes
    // the empty device submessage present, and 24 is SubscriptionList's type.
    const auto message = factory.serialize(SubscriptionList(), "", "");
    proto_PackageDeclaration expected;
    expected.set_messagetype(24);
    expected.mutable_sensorinfo()->mutable_deviceid();
    expected.set_messageversionex("1.0.0");
    EXPECT_EQ(bytesOf(message->getHeaderData()), expected.SerializeAsString());
}

TEST_F(OutboundFactory, EmptySubscriptionListHasAnEmptyBody) {
    // With an empty body the message is the header plus four further bytes, and the header length
    // is 0.
    const auto message = factory.serialize(SubscriptionList(), "", "");
    EXPECT_EQ(message->getPayloadData().size(), 0u);
    EXPECT_EQ(message->getPackageDeclaration().getMessageLength(), 0u);
    EXPECT_EQ(message->getMessageData().size(), 4 + message->getHeaderData().size());
}

TEST_F(OutboundFactory, HeaderCarriesTheVersionTheMessageCarries) {
    // The header version is the message class's own, 1.1.0 for CognitiveLoad and 1.0.0 for
    // SubscriptionList, and it also appears in the raw messageversionex field.
    EXPECT_EQ(factory.serialize(CognitiveLoad(), "", "")->getPackageDeclaration().getMessageVersion(),
              "1.1.0");
    EXPECT_EQ(factory.serialize(SubscriptionList(), "", "")->getPackageDeclaration().getMessageVersion(),
              "1.0.0");
    EXPECT_EQ(headerOf(*factory.serialize(CognitiveLoad(), "", "")).messageversionex(), "1.1.0");
}

TEST_F(OutboundFactory, ExpressionWithoutAKeyCannotBeSent) {
    // Erasing the talking entry makes serialization throw out_of_range, both alone and inside a
    // frame.
    Expression expression;
    expression.macroExpressions.erase(MacroExpression::talking);
    EXPECT_THROW(factory.serialize(expression, "", ""), std::out_of_range);
    ExpressionFrame frame;
    frame.data.push_back(expression);
    EXPECT_THROW(factory.serialize(frame, "", ""), std::out_of_range);
}

// One bad text would otherwise be sent and make the peer refuse the whole frame.
TEST_F(OutboundFactory, TextThatIsNotUtf8IsRefusedBeforeFraming) {
    // Non-UTF-8 text in a subscription's sender fails the body; in the sender argument it fails
    // the header.
    SubscriptionList list = sampleSubscriptionList();
    list.getSubscriptions()[1].setSender("caf\xE9");
    EXPECT_EQ(errorTextOf<SerializationError>([&] { factory.serialize(list, "", ""); }),
              "Faied to serialize body");
    EXPECT_EQ(errorTextOf<SerializationError>(
                  [&] { factory.serialize(ModuleControlSignal(ModuleSignal::READY), "client\xFF", ""); }),
              "Faied to serialize header");
}

TEST(SerializedMessage, RefusesMissingParts) {
    // Each refusal also logs its text as an error line.
    LogCapture log;
    EXPECT_EQ(errorTextOf<std::invalid_argument>([] { SerializedMessage(nullptr, nullptr); }),
              "Declaration cannot be null");
    EXPECT_EQ(errorTextOf<std::invalid_argument>(
                  [] { SerializedMessage(std::make_unique<PackageDeclaration>(), nullptr); }),
              "Message cannot be null");
    EXPECT_THAT(log.errors(), ElementsAre("Declaration cannot be null", "Message cannot be null"));
}

}  // namespace
