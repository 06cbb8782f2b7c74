// Bytes that must not decode, and text that encodes although it will not decode.
#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/ConnectionInfo.pb.h"
#include "abi/schema/ConnectionInfoQuery.pb.h"
#include "abi/schema/ConnectionStatusSignal.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/FacialEMG.pb.h"
#include "abi/schema/PPG.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionAuth.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "abi/schema/TestPackage.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

#include <gmock/gmock.h>
#include <google/protobuf/stubs/logging.h>

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Values;

// Collects what the protocol-buffer library logs while it lives.
class LogCapture {
public:
    // Installs record as the library's log handler and keeps the handler it replaces. It also
    // empties the shared buffer, so text() shows only what was logged since this capture began.
    LogCapture() : previous_(google::protobuf::SetLogHandler(&LogCapture::record)) { captured().clear(); }
    // Puts back the handler that was active before, so later tests log as usual.
    ~LogCapture() { google::protobuf::SetLogHandler(previous_); }
    // Copying is removed so that the saved handler is restored exactly once.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return captured(); }

private:
    // The buffer is a function-local static because record is passed as a plain function pointer
    // and so has no object to write into.
    static std::string& captured() {
        static std::string text;
        return text;
    }
    // Level, file and line are dropped. Only the message text is kept, one per line, for substring
    // matching.
    static void record(google::protobuf::LogLevel, const char*, int, const std::string& message) {
        captured() += message + "\n";
    }

    // This is the handler returned by SetLogHandler when the capture began. The destructor
    // reinstalls it.
    google::protobuf::LogHandler* previous_;
};

struct FailureCase {
    std::string name;
    // Creates a fresh, empty message of the type to decode into. decode() uses it as the
    // prototype.
    MessageFactory prototype;
    // The bytes in the spaced hex notation that fromHex reads.
    std::string wire;
    std::string reportedField;  // full field name the library's log must name; empty: not checked
};

// gtest prints a parameter through this, so a failing case shows its name instead of a dump of its
// fields.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Each call wraps one message type in a factory, so cases of different types can share a single
// parameter list.
template <typename Proto>
FailureCase failing(std::string name, std::string wire, std::string reportedField = "") {
    return {std::move(name), factory<Proto>(), std::move(wire), std::move(reportedField)};
}

class DecodingFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The capture starts before decoding, so whatever the library logs while rejecting the bytes lands
// in log.text().
TEST_P(DecodingFailureTest, FailsForTheWholeMessage) {
    const FailureCase& c = GetParam();
    LogCapture log;
    // A null result means the whole message was rejected, not just the faulty field left empty.
    EXPECT_EQ(nullptr, decode(*c.prototype(), fromHex(c.wire)));
    if (!c.reportedField.empty()) {
        // The name is matched inside quotes, so a field whose full name merely begins with
        // reportedField does not count as a match.
        EXPECT_THAT(log.text(), HasSubstr("'" + c.reportedField + "'"));
    }
}

// The prefix of the full field names of proto_PackageDeclaration, as they appear in the library's
// log.
const std::string header = "Qelt.Senvara.Abi.proto_PackageDeclaration.";
// The full name of a field nested two messages deep. All three audio cases below expect this same
// name.
const std::string subFormat =
    "Qelt.Senvara.Abi.proto_WaveFormatExtensibleIEC61937.proto_WaveFormatExtensible.subFormat";

// Each input places one invalid UTF-8 sequence in a string field: a lone FF, C3 followed by 28,
// which is not a continuation byte, a lone continuation 80, the overlong C0 80, or the surrogate
// ED A0 80. A valid field before it, such as 08 18, or a valid first list element, such as 0A 02
// 08 03, does not save the message. Errors inside nested messages, such as 32 03 12 01 FF, are
// reported under the inner field's full name. Cases with no name check only the null result.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, DecodingFailureTest,
    Values(failing<proto_PackageDeclaration>("HeaderSender", "08 18 22 01 FF", header + "sender"),
           failing<proto_PackageDeclaration>("HeaderDestinationBrokenSequence", "2A 02 C3 28",
                                             header + "destination"),
           failing<proto_PackageDeclaration>("HeaderVersionTextLoneContinuation", "3A 01 80",
                                             header + "messageVersionEx"),
           failing<proto_PackageDeclaration>("HeaderSenderOverlongZero", "22 02 C0 80", header + "sender"),
           failing<proto_PackageDeclaration>("HeaderSenderSurrogate", "22 03 ED A0 80", header + "sender"),
           failing<proto_PackageDeclaration>("HeaderSensorLocation", "32 03 12 01 FF",
                                             "Qelt.Senvara.Abi.proto_SensorInfo.location"),
           failing<proto_PackageDeclaration>("HeaderDeviceSubId", "32 05 0A 03 12 01 FF",
                                             "Qelt.Senvara.Abi.proto_SensorDeviceID.subId"),
           failing<proto_SessionControlSignal>("SessionConnectionName", "08 0A 12 01 FF",
                                               "Qelt.Senvara.Abi.proto_SessionControlSignal.connectionName"),
           failing<proto_ConnectionStatusSignal>("ConnectionStatusId", "08 01 12 01 FF"),
           failing<proto_ConnectionInfoQuery>("RequestedConnectionInfo", "0A 01 FF"),
           failing<proto_ConnectionInfo>("ConnectionInfoId", "12 01 FF"),
           failing<proto_ByteMessage>("ByteMessageMessage", "0A 01 69 12 01 FF",
                                      "Qelt.Senvara.Abi.proto_ByteMessage.message"),
           failing<proto_SubscriptionList>("OneSubscriptionVersionOfTwo", "0A 02 08 03 0A 03 22 01 FF",
                                           "Qelt.Senvara.Abi.proto_Subscription.versionSemantic"),
           failing<proto_SubscriptionResultList>("ResultSubscriptionSender", "0A 05 1A 03 1A 01 FF",
                                                 "Qelt.Senvara.Abi.proto_Subscription.sender"),
           failing<proto_SubscriptionAuth>("AuthCertificate", "22 01 FF",
                                           "Qelt.Senvara.Abi.proto_SubscriptionAuth.digitalCertificate"),
           failing<proto_SubscriptionAuth>("AuthSubscriptionVersion", "30 03 2A 05 0A 03 22 01 FF"),
           failing<proto_DataVaultResult>("DataVaultSessionId", "08 03 1A 01 FF",
                                          "Qelt.Senvara.Abi.proto_DataVaultResult.sessionId"),
           failing<proto_CognitiveLoad>("CognitiveLoadDataState", "1A 01 FF",
                                        "Qelt.Senvara.Abi.proto_CognitiveLoad.dataState"),
           failing<proto_CognitiveLoadInputFeature>(
               "InputFeatureDataState", "0A 01 FF",
               "Qelt.Senvara.Abi.proto_CognitiveLoadInputFeature.dataState"),
           failing<proto_Audio>("AudioSubFormat", "12 05 0A 03 22 01 FF", subFormat),
           failing<proto_AudioFrame>("AudioFrameFormatSubFormat", "12 05 0A 03 22 01 FF", subFormat),
           failing<proto_AudioFrame>("AudioFrameSampleSubFormat", "0A 03 0A 01 61 0A 07 12 05 0A 03 22 01 FF",
                                     subFormat)),
    CaseName());

// A packed double run needs a length that is a multiple of 8, and 0C = 12 is not. A packed float
// run needs a multiple of 4, and 05 is not. 0A 05 01 02 declares five bytes but only two follow.
// In 0A 01 80, the one byte inside the run still has its continuation bit set, so the varint
// cannot end.
INSTANTIATE_TEST_SUITE_P(
    PackedListOfWrongLength, DecodingFailureTest,
    Values(failing<proto_FacialEMG>("DoublesOfTwelveBytes", "0A 0C 00 00 00 00 00 00 F0 3F 00 00 00 00"),
           failing<proto_FacialEMGFrame>("DoublesOfTwelveBytesInAFrameSample",
                                         "0A 0E 0A 0C 00 00 00 00 00 00 F0 3F 00 00 00 00"),
           failing<proto_nDimArrayFloat>("FloatsOfFiveBytes", "12 05 00 00 80 3F 00"),
           failing<proto_CognitiveLoadInputFeature>("FloatsOfFiveBytesInFeatures",
                                                    "22 07 12 05 00 00 80 3F 00"),
           failing<proto_TestPackage>("LengthBeyondTheEnd", "0A 05 01 02"),
           failing<proto_PPG>("UnfinishedVarintInside", "0A 01 80")),
    CaseName());

// Encoding does not check text strictly: it logs and writes the bytes as they are.
struct InvalidTextCase {
    std::string name;
    // Creates a message already filled with the invalid text.
    MessageFactory build;
    // The exact bytes encoding must produce, with the invalid text copied through byte for byte.
    std::string bytes;
    // The full field name that encoding must mention in the log.
    std::string reportedField;
};

void PrintTo(const InvalidTextCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidTextEncodingTest : public ::testing::TestWithParam<InvalidTextCase> {};

// The message is built before the capture starts, so the expected log text can only come from
// encode().
TEST_P(InvalidTextEncodingTest, IsWrittenUnchangedAndReportedButDoesNotDecode) {
    const InvalidTextCase& c = GetParam();
    const std::unique_ptr<Message> message = c.build();
    LogCapture log;
    // Encoding does not fail on invalid text. It logs the field and still returns the bytes
    // compared on the next line.
    const std::string bytes = encode(*message);
    EXPECT_EQ(hex(c.bytes), toHex(bytes));
    EXPECT_THAT(log.text(), HasSubstr("'" + c.reportedField + "'"));
    // The same message serves as the decode prototype. The bytes that encoding just produced are
    // rejected in full.
    EXPECT_EQ(nullptr, decode(*message, bytes));
}

// The fill function is bound into the factory, so each call to build() yields a new, filled
// message.
template <typename Proto>
InvalidTextCase invalidText(std::string name, std::function<void(Proto&)> fill, std::string bytes,
                            std::string reportedField) {
    return {std::move(name), factory<Proto>(std::move(fill)), std::move(bytes), std::move(reportedField)};
}

// The bytes show the text written unchanged. For example, 3A 02 31 C3 is field 7 holding "1"
// followed by a C3 with no continuation byte.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, InvalidTextEncodingTest,
    Values(invalidText<proto_PackageDeclaration>(
               "HeaderSender", [](auto& m) { m.set_sender("\xFF"); }, "22 01 FF", header + "sender"),
           invalidText<proto_PackageDeclaration>(
               "HeaderVersionText", [](auto& m) { m.set_messageversionex("1\xC3"); }, "3A 02 31 C3",
               header + "messageVersionEx"),
           invalidText<proto_ByteMessage>(
               "ByteMessageMessage", [](auto& m) { m.set_message("\x80"); }, "12 01 80",
               "Qelt.Senvara.Abi.proto_ByteMessage.message"),
           invalidText<proto_SubscriptionList>(
               "SubscriptionVersion", [](auto& m) { m.add_subscriptions()->set_versionsemantic("\xFF"); },
               "0A 03 22 01 FF", "Qelt.Senvara.Abi.proto_Subscription.versionSemantic"),
           invalidText<proto_DataVaultResult>(
               "DataVaultSessionId", [](auto& m) { m.set_sessionid("\xFE"); }, "1A 01 FE",
               "Qelt.Senvara.Abi.proto_DataVaultResult.sessionId"),
           invalidText<proto_CognitiveLoad>(
               "CognitiveLoadDataState", [](auto& m) { m.set_datastate("\xFF"); }, "1A 01 FF",
               "Qelt.Senvara.Abi.proto_CognitiveLoad.dataState"),
           invalidText<proto_AudioFrame>(
               "AudioFrameSubFormat",
               [](auto& m) {
                   // The two mutable_ calls create both enclosing messages, which yields the
                   // wrappers 12 05 and 0A 03 around 22 01 FF.
                   m.mutable_waveformatextensibleiec61937()->mutable_waveformatextensible()->set_subformat(
                       "\xFF");
               },
               "12 05 0A 03 22 01 FF", subFormat)),
    CaseName());

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
