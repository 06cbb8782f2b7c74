/*
 * Checks the conversions between the library's message classes and their generated protobuf
 * messages. It covers enumeration fields with known and unknown values, the endpoint ABI version
 * text, the handshake version list, a subscription's defaults and version range, and the
 * connection-info query text. outbound and inbound wrap each enumeration rule as a function from
 * one number to another, so a single parameterized test can run every enumeration case. The
 * remaining tests build a message on one side, convert it with toProto or fromProto, and compare
 * fields on the other side.
 */
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "abi/serialization/ControlConversion.h"

namespace {

using namespace Qelt::Senvara::Abi;

// One enumeration rule: a class value and the wire value it travels as, or a wire value and the class
// value it arrives as. Values outside the known list become 0 either way.
struct EnumCase {
    // Also becomes the test's name through the name generator at the end of
    // INSTANTIATE_TEST_SUITE_P, so each name must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    // Built by outbound or inbound: it sets the number into a fresh message, converts it, and
    // reads the field back, so every enumeration type fits one int64 signature.
    std::function<std::int64_t(std::int64_t)> convert;
    std::int64_t given;
    std::int64_t expected;
};

// GoogleTest prints a failing parameter with this operator; only the name is printed, since the
// std::function member has no output form.
std::ostream& operator<<(std::ostream& out, const EnumCase& enumCase) {
    return out << enumCase.name;
}

// T is given explicitly and Write and Read are deduced from the arguments. The lambda captures
// both by copy, so the returned function can be stored in the globals below. write fills a default
// T, toProto converts it, and read takes the field from the proto.
template <typename T, typename Read, typename Write>
std::function<std::int64_t(std::int64_t)> outbound(Write write, Read read) {
    return [=](std::int64_t value) {
        T message;
        write(message, value);
        return static_cast<std::int64_t>(read(toProto(message)));
    };
}

// This is the mirror of outbound: write fills a default ProtoOf<T>, fromProto copies it into a
// default T, and read takes the field from the class.
template <typename T, typename Read, typename Write>
std::function<std::int64_t(std::int64_t)> inbound(Write write, Read read) {
    return [=](std::int64_t value) {
        ProtoOf<T> proto;
        write(proto, value);
        T message;
        fromProto(proto, message);
        return static_cast<std::int64_t>(read(message));
    };
}

// The casts let numbers that name no enumerator reach the conversion; the zero cases need exactly
// that.
const auto sessionOut = outbound<SessionControlSignal>(
    [](auto& m, auto v) { m.signal = static_cast<SessionControlSignalType>(v); },
    [](const auto& p) { return p.signal(); });
const auto sessionIn = inbound<SessionControlSignal>(
    [](auto& p, auto v) { p.set_signal(static_cast<proto_SessionControlSignal_SessionSignal>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.signal); });
// The value passes through uint64_t, so 4294967306, which is 4294967296 plus 10, reaches setSignal
// with its upper bits intact.
const auto moduleOut = outbound<ModuleControlSignal>(
    [](auto& m, auto v) { m.setSignal(static_cast<ModuleSignal>(static_cast<std::uint64_t>(v))); },
    [](const auto& p) { return p.signal(); });
const auto moduleIn = inbound<ModuleControlSignal>(
    [](auto& p, auto v) { p.set_signal(static_cast<proto_ModuleControlSignal_ModuleSignal>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.getSignal()); });
// SubscriptionResult has two inbound rules, one per field, each writing only its own field of the
// proto.
const auto resultIn = inbound<SubscriptionResult>(
    [](auto& p, auto v) { p.set_result(static_cast<proto_SubscriptionResult_SubscriptionResultType>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.result); });
// A negative wire value, such as the -5 case below, goes through this rule and must also come out
// as 0.
const auto resultErrorIn = inbound<SubscriptionResult>(
    [](auto& p, auto v) {
        p.set_error(static_cast<proto_SubscriptionResult_SubscriptionResultErrorType>(v));
    },
    [](const auto& m) { return static_cast<std::int64_t>(m.error); });
const auto vaultErrorOut =
    outbound<DataVaultResult>([](auto& m, auto v) { m.error = static_cast<DataVaultResultErrorType>(v); },
                              [](const auto& p) { return p.error(); });
const auto vaultErrorIn = inbound<DataVaultResult>(
    [](auto& p, auto v) { p.set_error(static_cast<proto_DataVaultResult_DataVaultResultErrorType>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.error); });
const auto vaultResultOut =
    outbound<DataVaultResult>([](auto& m, auto v) { m.result = static_cast<DataVaultResultType>(v); },
                              [](const auto& p) { return p.result(); });
const auto vaultResultIn = inbound<DataVaultResult>(
    [](auto& p, auto v) { p.set_result(static_cast<proto_DataVaultResult_DataVaultResultType>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.result); });
const auto vaultActionOut =
    outbound<DataVaultAction>([](auto& m, auto v) { m.action = static_cast<DataVaultActionType>(v); },
                              [](const auto& p) { return p.action(); });
// The status is set through setStatus, not a public field, and is read back from the proto's
// connectionstatus.
const auto statusOut =
    outbound<ConnectionStatusSignal>([](auto& m, auto v) { m.setStatus(static_cast<ConnectionStatus>(v)); },
                                     [](const auto& p) { return p.connectionstatus(); });
const auto connectionTypeIn = inbound<ConnectionInfo>(
    [](auto& p, auto v) { p.set_connectiontype(static_cast<proto_ConnectionInfo_ConnectionType>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.connectionType); });
const auto authTypeOut =
    outbound<SubscriptionAuth>([](auto& m, auto v) { m.type = static_cast<SubscriptionAuthType>(v); },
                               [](const auto& p) { return p.type(); });
const auto authTypeIn = inbound<SubscriptionAuth>(
    [](auto& p, auto v) { p.set_type(static_cast<proto_SubscriptionAuth_SubscriptionAuthType>(v)); },
    [](const auto& m) { return static_cast<std::int64_t>(m.type); });
// The status field takes SubscriptionResultType values; 4 is among the values expected to come out
// as 0.
const auto authStatusOut =
    outbound<SubscriptionAuth>([](auto& m, auto v) { m.status = static_cast<SubscriptionResultType>(v); },
                               [](const auto& p) { return p.status(); });

// The fixture is empty; every EnumCase in the instantiation becomes its own test.
class Enumerations : public ::testing::TestWithParam<EnumCase> {};

// For example, SessionSignal25Out writes 25 into a SessionControlSignal, converts it to proto, and
// expects the proto's signal to read 0.
TEST_P(Enumerations, KeepKnownValuesAndZeroTheRest) {
    EXPECT_EQ(GetParam().convert(GetParam().given), GetParam().expected);
}

// The cases pair a value expected to survive with one expected to become 0 for most rules, and
// some rules are checked in both directions with the same number.
INSTANTIATE_TEST_SUITE_P(
    Rules, Enumerations,
    ::testing::Values(
        EnumCase{"SessionSignalAcceptOut", sessionOut, 20, 20},
        EnumCase{"SessionSignal25Out", sessionOut, 25, 0}, EnumCase{"SessionSignal25In", sessionIn, 25, 0},
        EnumCase{"SessionSignalFinalizeIn", sessionIn, 50, 50},
        EnumCase{"ModuleSignalReadyOut", moduleOut, 10, 10}, EnumCase{"ModuleSignal11Out", moduleOut, 11, 0},
        // The whole 64-bit value counts: its low 32 bits alone would read 10.
        EnumCase{"ModuleSignalAbove32BitsOut", moduleOut, 4294967306, 0},
        EnumCase{"ModuleSignal99In", moduleIn, 99, 0}, EnumCase{"ModuleSignalSleepIn", moduleIn, 40, 40},
        EnumCase{"SubscriptionResult7In", resultIn, 7, 0},
        EnumCase{"SubscriptionResultApprovedIn", resultIn, 3, 3},
        EnumCase{"SubscriptionError2In", resultErrorIn, 2, 0},
        EnumCase{"SubscriptionErrorLegacyIn", resultErrorIn, 6, 6},
        EnumCase{"SubscriptionErrorNegativeIn", resultErrorIn, -5, 0},
        EnumCase{"VaultErrorNoPermissionOut", vaultErrorOut, 7, 7},
        EnumCase{"VaultErrorNoPermissionIn", vaultErrorIn, 7, 7},
        EnumCase{"VaultError8Out", vaultErrorOut, 8, 0}, EnumCase{"VaultError2In", vaultErrorIn, 2, 0},
        EnumCase{"VaultResultErrorOut", vaultResultOut, 5, 5},
        EnumCase{"VaultResult6Out", vaultResultOut, 6, 0},
        EnumCase{"VaultResultStopRejectedIn", vaultResultIn, 4, 4},
        EnumCase{"VaultResult6In", vaultResultIn, 6, 0}, EnumCase{"VaultActionStopOut", vaultActionOut, 2, 2},
        EnumCase{"VaultAction3Out", vaultActionOut, 3, 0}, EnumCase{"ConnectionStatus3Out", statusOut, 3, 0},
        EnumCase{"ConnectionStatusDisconnectedOut", statusOut, 2, 2},
        EnumCase{"ConnectionTypeModuleIn", connectionTypeIn, 2, 2},
        EnumCase{"ConnectionType9In", connectionTypeIn, 9, 0},
        EnumCase{"AuthTypeUpdateOut", authTypeOut, 9, 9}, EnumCase{"AuthTypeUpdateIn", authTypeIn, 9, 9},
        EnumCase{"AuthType10Out", authTypeOut, 10, 0}, EnumCase{"AuthType10In", authTypeIn, 10, 0},
        EnumCase{"AuthStatus4Out", authStatusOut, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Four inputs are checked: absent text gives 1.0.0, readable text gives its version, and
// unreadable or partly readable text gives 0.0.0. Going out, 0.0.0 is still written as its text.
TEST(SessionControlSignalConversion, AbiVersionText) {
    proto_SessionControlSignal proto;
    // A default proto carries no version text, so this checks the value fromProto chooses when the
    // field is absent.
    SessionControlSignal absent;
    fromProto(proto, absent);
    EXPECT_EQ(absent.endpointAbiVersion, semver::version(1, 0, 0));
    // The same proto is reused with new text each round, while the target signal is fresh each
    // time, so no earlier result can carry over.
    for (const auto& [text, expected] :
         {std::pair{"1.1.0", semver::version(1, 1, 0)}, std::pair{"not a version", semver::version(0, 0, 0)},
          std::pair{"1.1.x", semver::version(0, 0, 0)}}) {
        proto.set_endpointabiversion(text);
        SessionControlSignal signal;
        fromProto(proto, signal);
        EXPECT_EQ(signal.endpointAbiVersion, expected) << text;
    }
    SessionControlSignal none;
    none.endpointAbiVersion = semver::version(0, 0, 0);
    // A zero version is still written out as "0.0.0", not left empty.
    EXPECT_EQ(toProto(none).endpointabiversion(), "0.0.0");
}

// The class holds 16-bit versions, while the proto's repeated field is wider.
TEST(SessionControlSignalConversion, HandshakeVersionsKeepTheirLow16Bits) {
    SessionControlSignal signal;
    signal.handshakeVersions = {1};
    const proto_SessionControlSignal proto = toProto(signal);
    ASSERT_EQ(proto.handshakeversions_size(), 1);
    EXPECT_EQ(proto.handshakeversions(0), 1u);

    proto_SessionControlSignal received;
    // 65537 is 65536 plus 1, so keeping only its low 16 bits gives 1; the 3 after it checks that
    // order and the other entries are kept.
    received.add_handshakeversions(65537);
    received.add_handshakeversions(3);
    SessionControlSignal arrived;
    fromProto(received, arrived);
    EXPECT_EQ(arrived.handshakeVersions, (std::vector<std::uint16_t>{1, 3}));

    // An empty list produces no repeated entries.
    signal.handshakeVersions.clear();
    EXPECT_EQ(toProto(signal).handshakeversions_size(), 0);
}

// A default Subscription still writes a sensor info with a device id, while its type is 0 and its
// version text is empty; converting back yields an object equal to the default.
TEST(SubscriptionConversion, DefaultTravelsWithItsSensorIdentityOnly) {
    const proto_Subscription proto = toProto(Subscription());
    EXPECT_EQ(proto.messagetype(), 0u);
    EXPECT_TRUE(proto.has_sensorinfo());
    EXPECT_TRUE(proto.sensorinfo().has_deviceid());
    EXPECT_EQ(proto.versionsemantic(), "");
    Subscription back;
    fromProto(proto, back);
    EXPECT_EQ(back, Subscription());
}

// Type 99 and the range text "1.1.0" must come back unchanged after a round trip through toProto
// and fromProto.
TEST(SubscriptionConversion, RangeTravelsAsItsText) {
    Subscription subscription;
    subscription.setType(toMessageType(99));
    subscription.setVersionSemantic(MessageVersionSemantic("1.1.0"));
    Subscription back;
    fromProto(toProto(subscription), back);
    EXPECT_EQ(back.getVersionSemantic().toString(), "1.1.0");
    EXPECT_EQ(toUnderlying(back.getType()), 99u);
}

// fromProto accepts empty text and text shaped as a connection identifier, and throws
// std::invalid_argument for other text such as "abc".
TEST(ConnectionInfoQueryConversion, TextMustBeAConnectionIdentifier) {
    ConnectionInfoQuery empty;
    // The empty text of a default query is accepted and kept empty.
    fromProto(toProto(ConnectionInfoQuery()), empty);
    EXPECT_EQ(empty.getRequestedConnectionInfo(), "");

    proto_ConnectionInfoQuery proto;
    proto.set_requestedconnectioninfo("client_0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");
    ConnectionInfoQuery valid;
    fromProto(proto, valid);
    EXPECT_EQ(valid.getRequestedConnectionInfo(), "client_0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0");

    // The proto is reused and only its text changes, so the throw comes from the text alone.
    proto.set_requestedconnectioninfo("abc");
    ConnectionInfoQuery invalid;
    EXPECT_THROW(fromProto(proto, invalid), std::invalid_argument);
}

}  // namespace
