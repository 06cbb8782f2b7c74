/*
 * Checks MessageTypeTraits and its helpers against sets and names written out in the test: which
 * type numbers each ABI version supports, which types are active, the table's entries and flags,
 * the subscribable list, the display names, and typeOf on classes. typesOf turns numbers into
 * MessageType sets. The two ABI sets are built once at start, with the 1.1 set made from the 1.0
 * set plus three types. Parameterised cases pair an ABI version with its expected set, and loops
 * over the numbers check that each lookup agrees with that set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "abi/messages/MessageTypes.h"

namespace {

using namespace Qelt::Senvara::Abi;
using semver::version;

// Goes through toMessageType, which returns numbers unchanged, so numbers without an enumerator
// can be used as well; duplicates collapse in the set.
std::set<MessageType> typesOf(std::initializer_list<std::uint32_t> values) {
    std::set<MessageType> types;
    for (std::uint32_t value : values) {
        types.insert(toMessageType(value));
    }
    return types;
}

// The 27 types supported from ABI 1.0.0 onward. Numbers 19 and 20 have classes but are absent,
// because no ABI supports them.
const std::set<MessageType> typesOfAbi1_0 = typesOf(
    {2, 3, 5, 6, 9, 10, 16, 17, 18, 21, 22, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 42});
// An immediately invoked lambda copies typesOfAbi1_0, which is defined earlier in this file and so
// is initialised first, then adds 40, 41 and 43.
const std::set<MessageType> typesOfAbi1_1 = [] {
    std::set<MessageType> types = typesOfAbi1_0;
    types.insert({MessageType::Audio, MessageType::AudioFrame, MessageType::SubscriptionAuth});
    return types;
}();

// Stand-ins for message classes: typeOf needs only the constant a class declares.
struct FacialEmgClass {
    // Only the messageType constant is declared; typeOf, getMessageTypeName and isType below need
    // nothing else.
    static constexpr MessageType messageType = MessageType::FacialEmg;
};
struct ModuleControlSignalClass {
    static constexpr MessageType messageType = MessageType::ModuleControlSignal;
};

// ---- Supported types ----------------------------------------------------------------------------------

struct SupportedSetCase {
    const char* name;
    version abiVersion;
    // Points at a namespace-scope set, which outlives every test instance.
    const std::set<MessageType>* expected;
};

// gtest prints a failing parameter with PrintTo; printing only the name keeps the whole set out of
// the report.
void PrintTo(const SupportedSetCase& c, std::ostream* os) {
    *os << c.name;
}

// Expected for versions below 1.0.0 and for prereleases of 1.0.0.
const std::set<MessageType> noTypes;

class SupportedTypes : public testing::TestWithParam<SupportedSetCase> {};

TEST_P(SupportedTypes, MatchTheTable) {
    const SupportedSetCase& c = GetParam();
    EXPECT_EQ(MessageTypeTraits::getSupportedTypes(c.abiVersion), *c.expected);
    // Looping to 50 covers every table number (0 to 43) and six beyond it, so unsupported, unknown
    // and out-of-table numbers are all checked.
    for (std::uint32_t value = 0; value < 50; ++value) {
        EXPECT_EQ(MessageTypeTraits::isTypeSupported(c.abiVersion, toMessageType(value)),
                  c.expected->count(toMessageType(value)) == 1)
            << "type " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AbiVersions, SupportedTypes,
    testing::Values(SupportedSetCase{"Abi1_0_0", {1, 0, 0}, &typesOfAbi1_0},
                    SupportedSetCase{"Abi1_1_0", {1, 1, 0}, &typesOfAbi1_1},
                    SupportedSetCase{"Abi1_1_0Beta", {1, 1, 0, semver::prerelease::beta, 0}, &typesOfAbi1_0},
                    SupportedSetCase{"Abi1_1_0Rc2", {1, 1, 0, semver::prerelease::rc, 2}, &typesOfAbi1_0},
                    SupportedSetCase{"Abi2_0_0", {2, 0, 0}, &typesOfAbi1_1},
                    SupportedSetCase{"Abi255", {255, 255, 255}, &typesOfAbi1_1},
                    SupportedSetCase{"Abi0_9_0", {0, 9, 0}, &noTypes},
                    SupportedSetCase{"Abi1_0_0Alpha", {1, 0, 0, semver::prerelease::alpha, 1}, &noTypes},
                    SupportedSetCase{"Abi0_0_0", {0, 0, 0}, &noTypes}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers beyond the table are answered, not looked up.
TEST(MessageTypeTraits, NumbersBeyondTheTableAreNeitherSupportedNorActive) {
    // 44 is the first number past the table and the others run up to the largest uint32, so each
    // of these must be answered false without indexing the table.
    for (std::uint32_t value : {44u, 45u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(MessageTypeTraits::isTypeSupported({1, 1, 0}, toMessageType(value))) << value;
        EXPECT_FALSE(MessageTypeTraits::isTypeSupported({255, 255, 255}, toMessageType(value))) << value;
        EXPECT_FALSE(MessageTypeTraits::isActive(toMessageType(value))) << value;
    }
}

TEST(MessageTypeTraits, ActiveTypesAreThoseOfTheCurrentAbi) {
    EXPECT_EQ(MessageTypeTraits::getActiveTypes(), typesOfAbi1_1);
    // Expression (19) has a class, but no ABI supports it, so it is inactive; HeartRate is in both
    // ABI sets.
    EXPECT_FALSE(MessageTypeTraits::isActive(MessageType::Expression));
    EXPECT_TRUE(MessageTypeTraits::isActive(MessageType::HeartRate));
}

TEST(MessageTypeTraits, CurrentAbiVersion) {
    EXPECT_EQ(currentAbiVersion, version(1, 1, 0));
    // getCurrentAbiVersion returns text, which is compared here with a literal.
    EXPECT_EQ(MessageTypeTraits::getCurrentAbiVersion(), "1.1.0");
}

// ---- The table ----------------------------------------------------------------------------------------

TEST(MessageTypeTraits, TableHasOneEntryPerNumber) {
    // 44 entries cover numbers 0 to 43. The loop then checks that entry i holds type i, so a type
    // number can index the table directly.
    ASSERT_EQ(MessageTypeTraits::typeCount, 44u);
    for (std::uint32_t index = 0; index < MessageTypeTraits::typeCount; ++index) {
        EXPECT_EQ(toUnderlying(MessageTypeTraits::traits[index].type), index);
    }
}

TEST(MessageTypeTraits, ActiveExactlyWhereSomeAbiSupportsTheType) {
    for (const auto& entry : MessageTypeTraits::traits) {
        // A type is active exactly when its minimum ABI version is not 0.0.0, so 0.0.0 marks a
        // type that no ABI supports.
        EXPECT_EQ(entry.active, entry.minimumAbiVersion != version(0, 0, 0)) << toUnderlying(entry.type);
        // No table bound is a prerelease, so the prerelease cases above only ever compare against
        // release bounds.
        EXPECT_EQ(entry.minimumAbiVersion.prerelease_kind, semver::prerelease::none);
    }
}

// A pointer to a bool member lets one helper collect the types for any of the four flags.
std::set<MessageType> typesFlagged(bool MessageTypeTraits::MessageTraits::*flag) {
    std::set<MessageType> types;
    for (const auto& entry : MessageTypeTraits::traits) {
        if (entry.*flag) {
            types.insert(entry.type);
        }
    }
    return types;
}

TEST(MessageTypeTraits, FlagsMarkTheirClasses) {
    using Traits = MessageTypeTraits::MessageTraits;
    EXPECT_EQ(typesFlagged(&Traits::experimental), typesOf({19, 20}));
    EXPECT_EQ(typesFlagged(&Traits::isDataFrame), typesOf({10, 18, 20, 27, 30, 39, 41}));
    EXPECT_EQ(typesFlagged(&Traits::isSensorData),
              typesOf({3, 9, 10, 17, 18, 19, 20, 21, 22, 26, 27, 28, 29, 30, 36, 37, 38, 39, 40, 41}));
    // The types with a class are every type of ABI 1.1 plus the two experimental ones, Expression
    // and ExpressionFrame.
    std::set<MessageType> withClass = typesOfAbi1_1;
    withClass.insert({MessageType::Expression, MessageType::ExpressionFrame});
    EXPECT_EQ(typesFlagged(&Traits::hasMessageClass), withClass);
}

TEST(MessageTypeTraits, SubscribableTypesInAscendingOrder) {
    const std::vector<MessageType> expected = {MessageType::HeartRate,
                                               MessageType::EyeTracking,
                                               MessageType::PPGFrame,
                                               MessageType::CognitiveLoad,
                                               MessageType::CognitiveLoadInputFeature,
                                               MessageType::SceneColor,
                                               MessageType::DataVaultResult,
                                               MessageType::HeartRateVariability,
                                               MessageType::CameraImage,
                                               MessageType::IMUFrame,
                                               MessageType::AudioFrame,
                                               MessageType::SubscriptionResultList};
    // The comparison is between vectors, so the helper must yield the types in ascending number
    // order as well as the right ones.
    EXPECT_EQ(std::vector<MessageType>(subscribableMessageTypes().begin(), subscribableMessageTypes().end()),
              expected);
}

TEST(MessageTypeNames, EveryNumberButSevenAndEightHasAName) {
    // The 44 numbers less 7 and 8 give 42 names; 44, past the table, has none.
    EXPECT_EQ(messageTypeNames().size(), 42u);
    for (std::uint32_t value = 0; value < MessageTypeTraits::typeCount; ++value) {
        EXPECT_EQ(messageTypeNames().count(toMessageType(value)), value == 7 || value == 8 ? 0u : 1u)
            << value;
    }
    EXPECT_EQ(messageTypeNames().count(toMessageType(44)), 0u);
}

// The names are the system's own texts (error messages quote them), so each number is pinned to its
// name here rather than taken from the table under test. Empty: the number has no name.
TEST(MessageTypeNames, EveryNumberHasItsDisplayName) {
    const char* const expected[] = {"null",
                                    "PackageDeclaration",
                                    "TestPackage",
                                    "HeartRate",
                                    "HeartRateFrame",
                                    "SessionControlSignal",
                                    "ModuleControlSignal",
                                    "",
                                    "",
                                    "EyeTracking",
                                    "EyeTrackingFrame",
                                    "RucksackColors",
                                    "Battery",
                                    "Sync",
                                    "EyePupillometry",
                                    "EyePupillometryFrame",
                                    "ByteMessage",
                                    "PPG",
                                    "PPGFrame",
                                    "Expression",
                                    "ExpressionFrame",
                                    "CognitiveLoad",
                                    "CognitiveLoadInputFeature",
                                    "Timestamp",
                                    "SubscriptionList",
                                    "ConnectionParameter",
                                    "FacialEmg",
                                    "FacialEmgFrame",
                                    "VSync",
                                    "SceneColor",
                                    "SceneColorFrame",
                                    "DataVaultAction",
                                    "DataVaultResult",
                                    "ConnectionStatusSignal",
                                    "ConnectionInfo",
                                    "ConnectionInfoQuery",
                                    "HeartRateVariability",
                                    "CameraImage",
                                    "IMU",
                                    "IMUFrame",
                                    "Audio",
                                    "AudioFrame",
                                    "SubscriptionResultList",
                                    "SubscriptionAuth"};
    // Keeps the array the same length as the table, so every number is checked.
    static_assert(std::size(expected) == MessageTypeTraits::typeCount);
    for (std::uint32_t value = 0; value < MessageTypeTraits::typeCount; ++value) {
        const auto found = messageTypeNames().find(toMessageType(value));
        // A number with no name reads as "", matching the empty entries for 7 and 8.
        EXPECT_EQ(found == messageTypeNames().end() ? "" : found->second, expected[value]) << value;
    }
}

TEST(MessageTypeTraits, TypeOfAClassIsItsDeclaredConstant) {
    // Being inside a static_assert shows that typeOf can be evaluated at compile time.
    static_assert(MessageTypeTraits::typeOf<ModuleControlSignalClass>() == MessageType::ModuleControlSignal);
    EXPECT_EQ(getMessageTypeName<FacialEmgClass>(), "FacialEmg");
    // isType compares a run-time number with the class's constant: 6 matches ModuleControlSignal,
    // 5 does not.
    EXPECT_TRUE(isType<ModuleControlSignalClass>(toMessageType(6)));
    EXPECT_FALSE(isType<ModuleControlSignalClass>(toMessageType(5)));
}

TEST(MessageTypes, NumbersPassThroughUnchanged) {
    // The values include numbers without names (7, 8), the table's edge (43, 44) and numbers far
    // beyond it; each comes back unchanged, with no range check.
    for (std::uint32_t value : {0u, 7u, 8u, 43u, 44u, 12345u, 0xFFFFFFFFu}) {
        EXPECT_EQ(toUnderlying(toMessageType(value)), value);
    }
}

}  // namespace
