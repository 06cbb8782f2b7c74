/*
 * Tests the subscription messages: Subscription values, the SubscriptionList that carries them,
 * the expansion of wildcard subscriptions into one subscription per message type, and the result
 * types that report a verdict on a subscription. Helpers build subscriptions with fixed sensor
 * info and wrap them in lists. typesIn reduces a list to its numeric types so an expansion can be
 * compared as a plain sequence. Text output is checked exactly, from both toString and operator<<,
 * so a change to any label or separator breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "abi/messages/Subscriptions.h"

namespace {

using namespace Qelt::Senvara::Abi;

// Text of a default SensorInfo, whose ids and location are empty; the expected texts below reuse
// it.
const std::string defaultSensorText = "SensorInfo: (deviceId: SensorDeviceId: (id: , subId: ), location: )";

// Types are given as numbers so cases can reach values with no named enumerator. The range is kept
// as written, since subscriptions compare by range text.
Subscription subscriptionOf(std::uint32_t type, const std::string& sender = "app",
                            const std::string& range = ">=1.0.0") {
    return Subscription(toMessageType(type), SensorInfo("dev", "sub", "wrist"), sender,
                        MessageVersionSemantic(range));
}

SubscriptionList listOf(std::vector<Subscription> subscriptions) {
    SubscriptionList list;
    // The list keeps its default version 1.0.0 unless setVersion is called.
    list.setSubscriptions(subscriptions);
    return list;
}

std::vector<std::uint32_t> typesIn(const SubscriptionList& list) {
    std::vector<std::uint32_t> types;
    for (const Subscription& subscription : list.getSubscriptions()) {
        // toUnderlying gives the enum's number, so lists compare as plain integers.
        types.push_back(toUnderlying(subscription.getType()));
    }
    return types;
}

// ---- Expansion ----------------------------------------------------------------------------------------

TEST(ExpandSubscriptions, WildcardIsReplacedInPlaceKeepingItsFields) {
    // A null message type marks the wildcard. Its sensor info, sender and range must be copied
    // into every subscription it expands to.
    const Subscription wildcard(MessageType::null, SensorInfo("dev", "sub", "wrist"), "app",
                                MessageVersionSemantic("1.1.0"));
    const SubscriptionList expanded =
        expandSubscriptions(listOf({subscriptionOf(21), wildcard, subscriptionOf(24, "other")}));

    // The wildcard in second place becomes 12 entries, types 3 through 42 in this order, between
    // the two untouched ones, for 14 in all. Type 21 then appears twice, so expansion does not
    // remove duplicates.
    EXPECT_EQ(typesIn(expanded),
              (std::vector<std::uint32_t>{21, 3, 9, 18, 21, 22, 29, 32, 36, 37, 39, 41, 42, 24}));
    const auto& subscriptions = expanded.getSubscriptions();
    EXPECT_EQ(subscriptions.front(), subscriptionOf(21));
    EXPECT_EQ(subscriptions.back(), subscriptionOf(24, "other"));
    // Entries 1..12 are the wildcard with only the type changed; index + 1 < size stops before the
    // last entry.
    for (std::size_t index = 1; index + 1 < subscriptions.size(); ++index) {
        Subscription expected = wildcard;
        expected.setType(subscriptions[index].getType());
        EXPECT_EQ(subscriptions[index], expected) << index;
    }
}

struct AbiExpansionCase {
    const char* name;
    semver::version abiVersion;
    // Number of types the expansion adds for that version, not counting the existing type-17
    // subscription.
    std::size_t count;
};

void PrintTo(const AbiExpansionCase& c, std::ostream* os) {
    *os << c.name;
}

class ExpandForAbiVersion : public testing::TestWithParam<AbiExpansionCase> {};

TEST_P(ExpandForAbiVersion, OneCopyPerSupportedTypeInOrder) {
    const AbiExpansionCase& c = GetParam();
    // Subscription() is the wildcard. The expected list is rebuilt from getSupportedTypes, so the
    // order is checked as well as the count.
    const SubscriptionList expanded =
        expandSubscriptionsForAbiVersion(listOf({subscriptionOf(17), Subscription()}), c.abiVersion);
    std::vector<std::uint32_t> expected{17};
    for (MessageType type : MessageTypeTraits::getSupportedTypes(c.abiVersion)) {
        expected.push_back(toUnderlying(type));
    }
    // The +1 is the type-17 entry placed ahead of the expansion.
    EXPECT_EQ(expected.size(), c.count + 1);
    EXPECT_EQ(typesIn(expanded), expected);
}

// Version 1.0.0 supports 27 types, the current version 30, and 0.0.0 none, so for 0.0.0 the
// wildcard simply disappears.
INSTANTIATE_TEST_SUITE_P(AbiVersions, ExpandForAbiVersion,
                         testing::Values(AbiExpansionCase{"Abi1_0_0", {1, 0, 0}, 27},
                                         AbiExpansionCase{"Abi1_1_0", currentAbiVersion, 30},
                                         AbiExpansionCase{"Abi0_0_0", {0, 0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandSubscriptions, ListWithoutWildcardsIsUnchangedButCarriesTheClassVersion) {
    SubscriptionList input = listOf({subscriptionOf(21), subscriptionOf(21), subscriptionOf(3, "x", "")});
    input.setVersion(MessageVersion("2.0.0"));
    // A list without wildcards keeps its subscriptions, duplicates included, but the result
    // carries version 1.0.0 rather than the input's 2.0.0.
    const SubscriptionList expanded = expandSubscriptions(input);
    EXPECT_EQ(expanded.getSubscriptions(), input.getSubscriptions());
    EXPECT_EQ(expanded.getVersion().toString(), "1.0.0");
}

TEST(ExpandSubscriptions, EmptySetDropsWildcards) {
    // Expanding against an empty set of types removes the wildcard and puts nothing in its place.
    const SubscriptionList expanded = expandSubscriptions(listOf({Subscription(), subscriptionOf(3)}), {});
    EXPECT_EQ(typesIn(expanded), std::vector<std::uint32_t>{3});
}

TEST(ExpandSubscriptions, WildcardLists) {
    // The wildcard list holds one default subscription, and its expanded form holds one entry per
    // subscribable type.
    const auto wildcard = getWildcardSubscriptionList();
    ASSERT_EQ(wildcard->getSubscriptions().size(), 1u);
    EXPECT_EQ(wildcard->getSubscriptions()[0], Subscription());
    EXPECT_EQ(getExpandedWildcardSubscriptionList().getSubscriptions().size(),
              subscribableMessageTypes().size());
}

// ---- Subscription values ------------------------------------------------------------------------------

struct LoadClass {
    // Exposes only the static messageType that forType reads to pick the type.
    static constexpr MessageType messageType = MessageType::CognitiveLoad;
};

TEST(Subscription, DefaultIsTheWildcard) {
    // A default subscription is the wildcard, with empty sensor info, sender and range.
    const Subscription subscription;
    EXPECT_TRUE(subscription.isWildcard());
    EXPECT_EQ(subscription.getSensorInfo(), SensorInfo());
    EXPECT_EQ(subscription.getSender(), "");
    EXPECT_EQ(subscription.getVersionSemantic().toString(), "");
}

TEST(Subscription, ForTypeHasOnlyTheType) {
    // forType sets only the type and leaves the other fields as in a default subscription, so the
    // result is not a wildcard.
    Subscription subscription = Subscription::forType<LoadClass>();
    EXPECT_EQ(subscription,
              Subscription(MessageType::CognitiveLoad, SensorInfo(), "", MessageVersionSemantic("")));
    EXPECT_FALSE(subscription.isWildcard());
    subscription.setVersionSemantic(MessageVersionSemantic("1.1.0"));
    EXPECT_EQ(subscription.getVersionSemantic().toString(), "1.1.0");
}

struct InequalityCase {
    const char* name;
    std::function<void(Subscription&)> change;
};

void PrintTo(const InequalityCase& c, std::ostream* os) {
    *os << c.name;
}

class SubscriptionInequality : public testing::TestWithParam<InequalityCase> {};

TEST_P(SubscriptionInequality, AnyFieldMakesADifference) {
    // Each case changes one field of an otherwise equal pair, and a change to any of the four
    // fields must make == false.
    Subscription changed = subscriptionOf(21, "app", "1.1.0");
    GetParam().change(changed);
    EXPECT_FALSE(changed == subscriptionOf(21, "app", "1.1.0"));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SubscriptionInequality,
    testing::Values(InequalityCase{"Type", [](Subscription& s) { s.setType(MessageType::HeartRate); }},
                    InequalityCase{"Sender", [](Subscription& s) { s.setSender("other"); }},
                    InequalityCase{"Location",
                                   [](Subscription& s) {
                                       s.setSensorInfo({"dev", "sub", "ankle"});
                                   }},
                    // Both ranges admit 1.1.0 and above alike; the texts differ.
                    InequalityCase{
                        "RangeText",
                        [](Subscription& s) { s.setVersionSemantic(MessageVersionSemantic(">=1.1.0")); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubscriptionTextCase {
    const char* name;
    Subscription subscription;
    std::string text;
};

void PrintTo(const SubscriptionTextCase& c, std::ostream* os) {
    *os << c.name;
}

class SubscriptionText : public testing::TestWithParam<SubscriptionTextCase> {};

TEST_P(SubscriptionText, IsExact) {
    EXPECT_EQ(GetParam().subscription.toString(), GetParam().text);
    std::ostringstream out;
    out << GetParam().subscription;
    EXPECT_EQ(out.str(), GetParam().text);
}

// A type with a name prints that name; a number without one prints as a number, as 7 and
// 0xFFFFFFFF = 4294967295 show. An empty sender or range leaves nothing after its label.
INSTANTIATE_TEST_SUITE_P(
    Texts, SubscriptionText,
    testing::Values(SubscriptionTextCase{"Default", Subscription(),
                                         "Subscription: (type:null, sensorInfo:" + defaultSensorText +
                                             ", sender:, version:)"},
                    SubscriptionTextCase{
                        "Named", subscriptionOf(26, "app", ">=1.0.0 <2.0.0"),
                        "Subscription: (type:FacialEmg, sensorInfo:SensorInfo: (deviceId: SensorDeviceId: "
                        "(id: dev, subId: sub), location: wrist), sender:app, version:>=1.0.0 <2.0.0)"},
                    SubscriptionTextCase{
                        "NoNameForSeven", subscriptionOf(7, "", ""),
                        "Subscription: (type:7, sensorInfo:SensorInfo: (deviceId: SensorDeviceId: (id: dev, "
                        "subId: sub), location: wrist), sender:, version:)"},
                    SubscriptionTextCase{
                        "LargestNumber",
                        Subscription(toMessageType(0xFFFFFFFF), SensorInfo(), "", MessageVersionSemantic("")),
                        "Subscription: (type:4294967295, sensorInfo:" + defaultSensorText +
                            ", sender:, version:)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lists and results --------------------------------------------------------------------------------

TEST(SubscriptionList, TextHasACountLineAndOneLinePerSubscription) {
    // The header line counts the subscriptions. Each subscription then gets its own line ending in
    // a newline, the last one included.
    EXPECT_EQ(SubscriptionList().toString(), "Subscription in total 0 messages:\n");
    const Subscription subscription = subscriptionOf(21);
    std::ostringstream out;
    out << listOf({subscription});
    EXPECT_EQ(out.str(), "Subscription in total 1 messages:\n" + subscription.toString() + "\n");
}

TEST(SubscriptionList, EqualityComparesCarriedVersionAndSubscriptions) {
    const SubscriptionList list = listOf({subscriptionOf(21), subscriptionOf(3)});
    EXPECT_TRUE(list == listOf({subscriptionOf(21), subscriptionOf(3)}));
    // Order matters: swapping the same two subscriptions makes the lists unequal, as does a
    // missing entry or a different version.
    EXPECT_FALSE(list == listOf({subscriptionOf(3), subscriptionOf(21)}));
    EXPECT_FALSE(list == listOf({subscriptionOf(21)}));
    SubscriptionList otherVersion = list;
    otherVersion.setVersion(MessageVersion("1.0.1"));
    EXPECT_FALSE(list == otherVersion);
    EXPECT_EQ(list.getMessageType(), MessageType::SubscriptionList);
    EXPECT_EQ(list.getVersion().toString(), "1.0.0");
}

TEST(SubscriptionList, CopiesAreDeep) {
    SubscriptionList list = listOf({subscriptionOf(21)});
    list.setVersion(MessageVersion("1.2.0"));
    const SubscriptionList copy(list);
    // getSubscriptions returns a mutable reference, so this edits the original list, and the copy
    // must not see the change.
    list.getSubscriptions()[0].setSender("changed");
    EXPECT_EQ(copy.getSubscriptions()[0].getSender(), "app");
    EXPECT_EQ(copy.getVersion().toString(), "1.2.0");
}

struct ResultTextCase {
    const char* name;
    std::int32_t result;
    std::int32_t error;
    const char* ending;
};

void PrintTo(const ResultTextCase& c, std::ostream* os) {
    *os << c.name;
}

class SubscriptionResultText : public testing::TestWithParam<ResultTextCase> {};

TEST_P(SubscriptionResultText, EndsWithTheLabels) {
    const ResultTextCase& c = GetParam();
    // The numbers are cast straight to the enums, so the cases can reach values without an
    // enumerator.
    const SubscriptionResult result(static_cast<SubscriptionResultType>(c.result),
                                    static_cast<SubscriptionResultErrorType>(c.error), subscriptionOf(21));
    EXPECT_EQ(result.toString(), subscriptionOf(21).toString() + c.ending);
}

// Results 0..3 print Unknown, Rejected, Pending and Approved, and errors 0, 1 and 3..6 have
// labels. Error 2, result 9 and negative values print empty labels.
INSTANTIATE_TEST_SUITE_P(
    Texts, SubscriptionResultText,
    testing::Values(ResultTextCase{"ApprovedSuccess", 3, 1, ", Result: Approved, Error: Success"},
                    ResultTextCase{"UnknownUnknown", 0, 0, ", Result: Unknown, Error: Unknown error"},
                    ResultTextCase{"Rejected", 1, 3, ", Result: Rejected, Error: Rejected by user error"},
                    ResultTextCase{"PendingVersion", 2, 4,
                                   ", Result: Pending, Error: Specified version not available error"},
                    ResultTextCase{"NotSupported", 1, 5, ", Result: Rejected, Error: Message not supported"},
                    ResultTextCase{"Legacy", 3, 6,
                                   ", Result: Approved, Error: Legacy subscription not checked"},
                    ResultTextCase{"UnlistedValues", 9, 2, ", Result: , Error: "},
                    ResultTextCase{"NegativeValues", -1, -1, ", Result: , Error: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionResult, DefaultAndEquality) {
    const SubscriptionResult result;
    // A default result is unknown, with an unknown error and a wildcard subscription.
    EXPECT_EQ(result.result, SubscriptionResultType::UNKNOWN);
    EXPECT_EQ(result.error, SubscriptionResultErrorType::UNKNOWN_ERROR);
    EXPECT_EQ(result.subscription, Subscription());

    const SubscriptionResult approved(SubscriptionResultType::APPROVED,
                                      SubscriptionResultErrorType::SUCCESS_NO_ERROR, subscriptionOf(21));
    SubscriptionResult other = approved;
    EXPECT_EQ(other, approved);
    // Equality covers the error and the embedded subscription as well as the result type.
    other.error = SubscriptionResultErrorType::UNKNOWN_ERROR;
    EXPECT_FALSE(other == approved);
    other = approved;
    other.subscription.setSender("x");
    EXPECT_FALSE(other == approved);
}

TEST(SubscriptionResultList, TextAndEquality) {
    SubscriptionResultList list;
    EXPECT_EQ(list.toString(), "SubscriptionResult in total 0 messages:\n");
    const SubscriptionResult first(SubscriptionResultType::APPROVED,
                                   SubscriptionResultErrorType::SUCCESS_NO_ERROR, subscriptionOf(21));
    const SubscriptionResult second;
    list.setSubscriptionResults({first, second});
    std::ostringstream out;
    out << list;
    EXPECT_EQ(out.str(), "SubscriptionResult in total 2 messages:\n" + first.toString() + "\n" +
                             second.toString() + "\n");

    SubscriptionResultList same;
    // Assigning through getSubscriptionResults fills the list just as setSubscriptionResults does,
    // so the two lists compare equal.
    same.getSubscriptionResults() = {first, second};
    EXPECT_TRUE(list == same);
    // Dropping the last result makes the lists unequal, so the length counts.
    same.getSubscriptionResults().pop_back();
    EXPECT_FALSE(list == same);
    EXPECT_EQ(list.getMessageType(), MessageType::SubscriptionResultList);
}

}  // namespace
