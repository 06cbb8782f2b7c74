/*
 * Tests the session and module control signals of the message model. It covers default and
 * factory-built session signals, the full constructor's argument order, and field-by-field
 * equality that ignores the carried message version. It also checks the stream name for each step
 * number, the module signal's equality and raw values, and the type helpers. Parameterised suites
 * build one case per changed field or per step number, each named through the case's own name or a
 * shared case-name helper.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "abi/messages/ControlSignals.h"
#include "abi/messages/IMessage.h"
#include "abi/messages/Subscriptions.h"
#include "tests/common/CaseNames.h"

// The generated eye enumeration puts these four names straight into the message namespace; it must
// compile beside every header of the message model core.
namespace Qelt::Senvara::Abi {
// If any included header already puts one of these names into this namespace, the duplicate
// declaration turns the clash into a compile error.
enum WhichEyeStandIn { UNKNOWN, LEFT, RIGHT, BOTH };
}  // namespace Qelt::Senvara::Abi

namespace {

using namespace Qelt::Senvara::Abi;

// Renders the signal through its stream operator, which NamesTheStep checks against the expected
// text.
std::string textOf(const SessionControlSignal& signal) {
    std::ostringstream out;
    out << signal;
    return out.str();
}

// Gives every field a distinct value, so each inequality case below differs from it in exactly one
// field.
SessionControlSignal fullSignal() {
    return SessionControlSignal(SessionControlSignalType::ACCEPT, "uuid", "tcp://in", "tcp://out", "name",
                                "name_uuid", {1, 2}, "reason");
}

TEST(SessionControlSignal, DefaultAndFinalizeHaveOnlyTheStep) {
    const SessionControlSignal empty;
    EXPECT_EQ(empty.signal, SessionControlSignalType::UNKNOWN);
    // A default signal carries ABI version 1.1.0. Together with the Finalize equality and the
    // check against currentAbiVersion below, this means currentAbiVersion must be 1.1.0 for the
    // test to pass.
    EXPECT_EQ(empty.endpointAbiVersion, semver::version(1, 1, 0));
    const auto finalize = SessionControlSignal::createFinalize();
    SessionControlSignal expected;
    expected.signal = SessionControlSignalType::FINALIZE;
    EXPECT_EQ(*finalize, expected);
    // Checks each field directly, so the test does not depend on operator== alone to prove the
    // factory left them empty.
    EXPECT_TRUE(finalize->endpointUuid.empty() && finalize->connectionName.empty() &&
                finalize->connectionId.empty() && finalize->endpointInUri.empty() &&
                finalize->endpointOutUri.empty() && finalize->reasonForRejection.empty() &&
                finalize->handshakeVersions.empty());
    EXPECT_EQ(finalize->endpointAbiVersion, currentAbiVersion);
}

TEST(SessionControlSignal, FactoriesSetTheirFieldsOnly) {
    // Each factory result is compared with a default signal that has only that factory's fields
    // set, so any stray extra field breaks the equality.
    SessionControlSignal expected;
    expected.signal = SessionControlSignalType::CONNECT;
    expected.connectionName = "SenvaraMessageVersionClient";
    expected.handshakeVersions = {1};
    EXPECT_EQ(*SessionControlSignal::createConnect("SenvaraMessageVersionClient", {1}), expected);

    // Reset between cases so fields set for the previous factory do not carry over.
    expected = SessionControlSignal();
    expected.signal = SessionControlSignalType::ACCEPT;
    expected.endpointUuid = "uuid";
    expected.endpointInUri = "tcp://in";
    expected.endpointOutUri = "tcp://out";
    expected.connectionId = "name_uuid";
    EXPECT_EQ(*SessionControlSignal::createAccept("uuid", "tcp://in", "tcp://out", "name_uuid"), expected);

    expected = SessionControlSignal();
    expected.signal = SessionControlSignalType::CLIENT_READY;
    expected.endpointUuid = "uuid";
    EXPECT_EQ(*SessionControlSignal::createClientReady("uuid"), expected);

    expected = SessionControlSignal();
    expected.signal = SessionControlSignalType::REJECT;
    expected.reasonForRejection = "no";
    EXPECT_EQ(*SessionControlSignal::createReject("no"), expected);
}

TEST(SessionControlSignal, FullConstructorTakesItsOwnParameterOrder) {
    // The order is type, uuid, in URI, out URI, name, connection id, versions, reason; each value
    // is distinct, so swapping two neighbours shows.
    const SessionControlSignal signal = fullSignal();
    EXPECT_EQ(signal.signal, SessionControlSignalType::ACCEPT);
    EXPECT_EQ(signal.endpointUuid, "uuid");
    EXPECT_EQ(signal.endpointInUri, "tcp://in");
    EXPECT_EQ(signal.endpointOutUri, "tcp://out");
    EXPECT_EQ(signal.connectionName, "name");
    EXPECT_EQ(signal.connectionId, "name_uuid");
    EXPECT_EQ(signal.handshakeVersions, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(signal.reasonForRejection, "reason");
    EXPECT_EQ(signal.endpointAbiVersion, currentAbiVersion);
}

TEST(SessionControlSignal, CarriedVersionTakesNoPartInEquality) {
    SessionControlSignal other = fullSignal();
    // Only the carried version is changed while every field stays the same.
    other.setVersion(MessageVersion("2.0.0"));
    EXPECT_TRUE(other == fullSignal());
}

// One field change per case; name labels the generated test and its printout.
struct SignalChangeCase {
    const char* name;
    std::function<void(SessionControlSignal&)> change;
};

// Lets gtest print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const SignalChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionControlSignalInequality : public testing::TestWithParam<SignalChangeCase> {};

TEST_P(SessionControlSignalInequality, AnyFieldMakesADifference) {
    SessionControlSignal changed = fullSignal();
    GetParam().change(changed);
    EXPECT_FALSE(changed == fullSignal());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SessionControlSignalInequality,
    testing::Values(
        SignalChangeCase{"Signal",
                         [](SessionControlSignal& s) { s.signal = SessionControlSignalType::REJECT; }},
        SignalChangeCase{"EndpointUuid", [](SessionControlSignal& s) { s.endpointUuid = "x"; }},
        SignalChangeCase{"InUri", [](SessionControlSignal& s) { s.endpointInUri = "x"; }},
        SignalChangeCase{"OutUri", [](SessionControlSignal& s) { s.endpointOutUri = "x"; }},
        SignalChangeCase{"ConnectionName", [](SessionControlSignal& s) { s.connectionName = "x"; }},
        SignalChangeCase{"ConnectionId", [](SessionControlSignal& s) { s.connectionId = "x"; }},
        SignalChangeCase{"HandshakeVersions",
                         [](SessionControlSignal& s) { s.handshakeVersions.push_back(3); }},
        SignalChangeCase{"Reason", [](SessionControlSignal& s) { s.reasonForRejection = "x"; }},
        SignalChangeCase{"AbiVersion",
                         [](SessionControlSignal& s) {
                             // Version 1.0.0 against fullSignal's 1.1.0 shows that the endpoint
                             // version takes part in equality.
                             s.endpointAbiVersion = {1, 0, 0};
                         }},
        SignalChangeCase{"AbiPrerelease",
                         [](SessionControlSignal& s) {
                             // The same numbers as 1.1.0 with a release-candidate tag added, so
                             // the prerelease part counts too.
                             s.endpointAbiVersion = {1, 1, 0, semver::prerelease::rc, 1};
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

// A raw step number and the name the stream operator is expected to print for it.
struct SignalTextCase {
    std::uint16_t value;
    const char* text;
};

void PrintTo(const SignalTextCase& c, std::ostream* os) {
    *os << c.value << " as " << c.text;
}

class SessionControlSignalText : public testing::TestWithParam<SignalTextCase> {};

TEST_P(SessionControlSignalText, NamesTheStep) {
    SessionControlSignal signal;
    // Casting raw numbers lets the cases reach values that have no name in the enumeration.
    signal.signal = static_cast<SessionControlSignalType>(GetParam().value);
    EXPECT_EQ(textOf(signal), GetParam().text);
}

// Named steps go in tens from 10 to 50. Both 35, which falls between two steps, and 0xFFFF, the
// top of the 16-bit range, print as UNKNOWN.
INSTANTIATE_TEST_SUITE_P(Steps, SessionControlSignalText,
                         testing::Values(SignalTextCase{0, "SessionControlSignalType::UNKNOWN"},
                                         SignalTextCase{10, "SessionControlSignalType::CONNECT"},
                                         SignalTextCase{20, "SessionControlSignalType::ACCEPT"},
                                         SignalTextCase{30, "SessionControlSignalType::REJECT"},
                                         SignalTextCase{40, "SessionControlSignalType::CLIENT_READY"},
                                         SignalTextCase{50, "SessionControlSignalType::FINALIZE"},
                                         SignalTextCase{35, "SessionControlSignalType::UNKNOWN"},
                                         SignalTextCase{0xFFFF, "SessionControlSignalType::UNKNOWN"}),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in parameter
                             // names, so the name is built from the number by the shared helper.
                             return "Value" + Qelt::Testing::caseNameOf(info.param.value);
                         });

TEST(ModuleControlSignal, EqualityComparesSignalAndCarriedVersion) {
    EXPECT_FALSE(ModuleControlSignal(ModuleSignal::STOP) == ModuleControlSignal(ModuleSignal::READY));
    EXPECT_TRUE(ModuleControlSignal(ModuleSignal::READY) == ModuleControlSignal(ModuleSignal::READY));
    ModuleControlSignal later(ModuleSignal::READY);
    later.setVersion(MessageVersion("1.0.1"));
    // Unlike the session signal, a module signal with a differing carried version compares
    // unequal.
    EXPECT_FALSE(later == ModuleControlSignal(ModuleSignal::READY));
}

TEST(ModuleControlSignal, SignalValues) {
    ModuleControlSignal signal;
    EXPECT_EQ(signal.getSignal(), ModuleSignal::UNKNOWN);
    signal.setSignal(ModuleSignal::SLEEP);
    EXPECT_EQ(static_cast<std::uint64_t>(signal.getSignal()), 40u);
    // A value with all 64 bits set reads back unchanged, so values outside the named ones are
    // stored as given.
    signal.setSignal(static_cast<ModuleSignal>(0xFFFFFFFFFFFFFFFFull));
    EXPECT_EQ(static_cast<std::uint64_t>(signal.getSignal()), 0xFFFFFFFFFFFFFFFFull);
}

// The classes the message model provides the type helpers for.
TEST(ControlMessages, TypesVersionsAndNames) {
    // The module control signal is message type 6 and the session one is 5, and isType matches
    // exactly that number.
    EXPECT_EQ(ModuleControlSignal().getMessageType(), toMessageType(6));
    EXPECT_EQ(SessionControlSignal().getMessageType(), toMessageType(5));
    EXPECT_EQ(ModuleControlSignal().getVersion().toString(), "1.0.0");
    EXPECT_EQ(SessionControlSignal().getMessageVersion().toString(), "1.0.0");
    EXPECT_EQ(getMessageTypeName<ModuleControlSignal>(), "ModuleControlSignal");
    EXPECT_EQ(getMessageTypeName<SubscriptionList>(), "SubscriptionList");
    EXPECT_EQ(getMessageTypeName<SubscriptionResultList>(), "SubscriptionResultList");
    EXPECT_TRUE(isType<ModuleControlSignal>(toMessageType(6)));
    EXPECT_FALSE(isType<ModuleControlSignal>(toMessageType(5)));
}

}  // namespace
