// What the schema does not declare still travels: undeclared fields and enumeration
// numbers outside the declared values survive decoding, copying, merging and re-encoding.
#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/ConnectionInfo.pb.h"
#include "abi/schema/ConnectionStatusSignal.pb.h"
#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/Expression.pb.h"
#include "abi/schema/EyeTracking.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionAuth.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "abi/schema/TestPackage.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Re-encodes the decoded message itself, a copy of it and a merge of it into an empty one.
void expectEveryFormReencodesTo(const Message& decoded, const std::string& expectedHex) {
    // Each form is compared as hex text and labelled in the failure output, so a mismatch names
    // which of the three forms lost bytes.
    EXPECT_EQ(hex(expectedHex), toHex(encode(decoded))) << "decoded";
    // New() makes an empty message of the same concrete type through the base interface, and the
    // unique_ptr owns it.
    std::unique_ptr<Message> copy(decoded.New());
    copy->CopyFrom(decoded);
    EXPECT_EQ(hex(expectedHex), toHex(encode(*copy))) << "copied";
    // Merging into an empty message must carry the retained undeclared fields as well as the
    // declared ones.
    std::unique_ptr<Message> merged(decoded.New());
    merged->MergeFrom(decoded);
    EXPECT_EQ(hex(expectedHex), toHex(encode(*merged))) << "merged";
}

// One case per message type: wire is the hex to decode, and reencoded is the hex that each of the
// three forms must produce.
struct UndeclaredFieldCase {
    std::string name;
    MessageFactory prototype;
    std::string wire;
    std::string reencoded;  // declared fields first, then the retained ones
};

// Lets googletest print a case by its name alone.
void PrintTo(const UndeclaredFieldCase& c, std::ostream* os) {
    *os << c.name;
}

template <typename Proto>
UndeclaredFieldCase undeclared(std::string name, std::string wire, std::string reencoded) {
    // factory<Proto>() fixes the message type, so one table can mix different messages.
    return {std::move(name), factory<Proto>(), std::move(wire), std::move(reencoded)};
}

class UndeclaredFieldTest : public ::testing::TestWithParam<UndeclaredFieldCase> {};

TEST_P(UndeclaredFieldTest, SurvivesAfterTheDeclaredFields) {
    const UndeclaredFieldCase& c = GetParam();
    // Decodes into a fresh instance from the prototype factory; the assertion below stops the test
    // if no message came back.
    const std::unique_ptr<Message> decoded = decode(*c.prototype(), fromHex(c.wire));
    ASSERT_NE(nullptr, decoded);
    expectEveryFormReencodesTo(*decoded, c.reencoded);
}

// ModuleControlSignal declares only field 1, so 10 05 is kept. 9A 06 is tag 794, field 99 with
// wire type 2, and it moves after messageType 08 18. 29 is field 5 as fixed64. Inside the sample,
// 18 01 is field 3, which HeartRate lacks, and it stays inside the sample. A5 1F is tag 4005,
// field 500 fixed32, written before field 2. 8D 01 is field 17, a message field, arriving as
// fixed32. 0D is fixed32 for the packed uint32 field 1.
INSTANTIATE_TEST_SUITE_P(
    Schemas, UndeclaredFieldTest,
    Values(undeclared<proto_ModuleControlSignal>("UndeclaredVarint", "08 0A 10 05", "08 0A 10 05"),
           undeclared<proto_PackageDeclaration>("UndeclaredTextBeforeDeclared", "9A 06 01 78 08 18",
                                                "08 18 9A 06 01 78"),
           undeclared<proto_Subscription>("UndeclaredFixed64", "29 01 02 03 04 05 06 07 08 08 15",
                                          "08 15 29 01 02 03 04 05 06 07 08"),
           undeclared<proto_HeartRateFrame>("InsideASample", "0A 04 08 48 18 01 A2 06 00",
                                            "0A 04 08 48 18 01 A2 06 00"),
           undeclared<proto_Expression>("BetweenDeclaredNumbers", "10 01 A5 1F 00 00 80 3F",
                                        "A5 1F 00 00 80 3F 10 01"),
           // Declared numbers arriving with another wire type are kept aside, not taken.
           undeclared<proto_EyeTracking>("PupilPositionAsFloat", "8D 01 00 00 80 3F A2 06 00",
                                         "A2 06 00 8D 01 00 00 80 3F"),
           undeclared<proto_TestPackage>("CollectionAsFixed32", "0D 01 00 00 00", "0D 01 00 00 00")),
    CaseName());

// Case for an enumeration field that holds a number outside its declared values. field is the name
// as the schema declares it, for lookup by reflection, and value is the number expected back.
struct UndeclaredEnumValueCase {
    std::string name;
    MessageFactory prototype;
    std::string wire;
    std::string field;
    int value;
};

void PrintTo(const UndeclaredEnumValueCase& c, std::ostream* os) {
    *os << c.name;
}

template <typename Proto>
UndeclaredEnumValueCase enumValue(std::string name, std::string wire, std::string field, int value) {
    return {std::move(name), factory<Proto>(), std::move(wire), std::move(field), value};
}

class UndeclaredEnumValueTest : public ::testing::TestWithParam<UndeclaredEnumValueCase> {};

TEST_P(UndeclaredEnumValueTest, KeepsItsNumber) {
    const UndeclaredEnumValueCase& c = GetParam();
    const std::unique_ptr<Message> decoded = decode(*c.prototype(), fromHex(c.wire));
    ASSERT_NE(nullptr, decoded);
    // Returns null for a name the message lacks, hence the assertion before it is used.
    const auto* field = decoded->GetDescriptor()->FindFieldByName(c.field);
    ASSERT_NE(nullptr, field) << c.field;
    // Reflection returns the stored number itself; a proto3 enumeration field keeps numbers it
    // does not declare.
    EXPECT_EQ(c.value, decoded->GetReflection()->GetEnumValue(*decoded, field));
    // The input bytes double as the expected output, because the number stays in the field and is
    // written back unchanged.
    expectEveryFormReencodesTo(*decoded, c.wire);
}

// 19 is 25, between ACCEPT=20 and REJECT=30. 30 and 38 are the tags of fields 6 and 7.
// DataVaultResult error 2 falls in its enumeration's gap between 1 and 3. CameraImage declares 0
// to 9 and 100, so 10 is undeclared. -1 is sign-extended to a ten-byte varint.
INSTANTIATE_TEST_SUITE_P(
    Schemas, UndeclaredEnumValueTest,
    Values(enumValue<proto_ModuleControlSignal>("ModuleSignalSeven", "08 07", "signal", 7),
           enumValue<proto_SessionControlSignal>("SessionSignalBetweenSteps", "08 19", "signal", 25),
           enumValue<proto_ConnectionStatusSignal>("ConnectionStatusThree", "08 03", "connectionStatus", 3),
           enumValue<proto_ConnectionInfo>("ConnectionTypeThree", "08 03", "connectionType", 3),
           enumValue<proto_SubscriptionResult>("ResultFour", "08 04", "result", 4),
           enumValue<proto_SubscriptionResult>("ErrorNine", "10 09", "error", 9),
           enumValue<proto_SubscriptionAuth>("StatusSeven", "30 07", "status", 7),
           enumValue<proto_SubscriptionAuth>("AuthTypeTen", "38 0A", "type", 10),
           enumValue<proto_DataVaultAction>("ActionThree", "08 03", "action", 3),
           enumValue<proto_DataVaultResult>("ResultSix", "08 06", "result", 6),
           enumValue<proto_DataVaultResult>("ErrorInTheGapAtTwo", "10 02", "error", 2),
           enumValue<proto_CognitiveLoadInputFeature>("TargetModelFive", "28 05", "targetModel", 5),
           // CUSTOM is 100; 10 is the message class's number for it, not the wire's.
           enumValue<proto_CameraImage>("FormatTen", "08 0A", "format", 10),
           enumValue<proto_ModuleControlSignal>("NegativeTakesTenBytes", "08 FF FF FF FF FF FF FF FF FF 01",
                                                "signal", -1)),
    CaseName());

// Copying a message onto itself changes nothing, retained undeclared fields included.
TEST(CopyOntoItselfTest, LeavesTheMessageUnchanged) {
    // 08 0A is CONNECT and 12 03 is the name "abc". 52 01 01 is the packed handshakeVersions [1]
    // under field 10. 78 05 is field 15, which SessionControlSignal does not declare.
    const std::string bytes = "08 0A 12 03 61 62 63 52 01 01 78 05";
    const auto signal = decodeAs<proto_SessionControlSignal>(bytes);
    ASSERT_NE(nullptr, signal);
    // Calls the generated overload that takes the concrete type.
    signal->CopyFrom(*signal);
    EXPECT_EQ(hex(bytes), toHex(encode(*signal)));
    // The casts select the base Message overload, a different function from the typed one, so
    // copying onto itself is checked through both.
    static_cast<Message&>(*signal).CopyFrom(static_cast<const Message&>(*signal));
    EXPECT_EQ(hex(bytes), toHex(encode(*signal)));
}

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
