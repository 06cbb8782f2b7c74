/*
 * Checks the three version classes: GenericVersion and MessageVersion, which hold a version text,
 * and MessageVersionSemantic, which holds a range text. Tables of accepted and rejected texts go
 * to each constructor, and the std::invalid_argument message is compared with the class's exact
 * wording. Other tests cover equality by exact text, ordering by semantic-version rules, the
 * shared constants, and satisfies. satisfies can throw the semver library's own messages on texts
 * that the constructors let through. invalidArgumentOf turns every throw into its message, so each
 * case states its outcome as a string.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "abi/messages/MessageVersion.h"

namespace {

using namespace Qelt::Senvara::Abi;

// These are the exact what() texts of the classes, so any change of wording fails the tests.
constexpr const char* notSemanticVersion = "Version string does not comply with Semantic Versioning 2.0.0.";
constexpr const char* notMessageVersion = "Version string is not a MessageVersion.";
constexpr const char* notVersionRange =
    "Version string does not comply with Semantic Versioning 2.0.0 or not supported operations.";
// These two messages come from the semver library rather than from the classes.
constexpr const char* invalidSemver = "semver::version::from_string invalid version.";
constexpr const char* unexpectedToken = "semver::range unexpected token.";

// Runs the action and returns the message of the std::invalid_argument it throws ("" when none).
template <typename Action>
std::string invalidArgumentOf(Action action) {
    // Only std::invalid_argument is caught; any other exception escapes and fails the test with
    // gtest's own report.
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    // No throw yields "", which is why "" marks acceptance in the case tables.
    return "";
}

std::string repeated(const std::string& segment, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += segment;
    }
    return text;
}

// ---- GenericVersion and MessageVersion ----------------------------------------------------------------

struct VersionTextCase {
    const char* name;
    // A std::string so that cases can be built from expressions such as longestPrerelease.
    std::string text;
    const char* genericError;  // "" when GenericVersion accepts the text
    const char* messageError;  // "" when MessageVersion accepts the text
};

void PrintTo(const VersionTextCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionTexts : public testing::TestWithParam<VersionTextCase> {};

TEST_P(VersionTexts, AcceptOrRejectWithTheClassMessage) {
    const VersionTextCase& c = GetParam();
    // The braced temporary is built and destroyed at once; only whether it throws, and with which
    // message, matters.
    EXPECT_EQ(invalidArgumentOf([&] { GenericVersion{c.text}; }), c.genericError);
    EXPECT_EQ(invalidArgumentOf([&] { MessageVersion{c.text}; }), c.messageError);
    // Accepted texts round-trip unchanged through toString, with no normalisation.
    if (std::string(c.messageError).empty()) {
        EXPECT_EQ(MessageVersion(c.text).toString(), c.text);
    }
}

// "1.0.0-" plus 250 letters makes 256 characters, the longest text both classes accept;
// OneOverTheBound adds one letter and is rejected.
const std::string longestPrerelease = "1.0.0-" + std::string(250, 'a');

// MessageVersion accepts a subset of what GenericVersion accepts: dotted prereleases and build
// metadata pass GenericVersion but get notMessageVersion. The empty text passes both. The
// hundred-kilobyte inputs get the same message as the 257-character one.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionTexts,
    testing::Values(VersionTextCase{"Empty", "", "", ""}, VersionTextCase{"OneZeroZero", "1.0.0", "", ""},
                    VersionTextCase{"OneOneZero", "1.1.0", "", ""},
                    VersionTextCase{"TwoDigits", "10.20.30", "", ""},
                    VersionTextCase{"Prerelease", "1.0.0-alpha", "", ""},
                    VersionTextCase{"NumericPrerelease", "1.0.0-0", "", ""},
                    VersionTextCase{"HyphenatedPrerelease", "1.0.0-x-y", "", ""},
                    VersionTextCase{"LongestAccepted", longestPrerelease, "", ""},
                    VersionTextCase{"TwoNumbers", "1.0", notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"LeadingZero", "01.0.0", notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"HyphenLast", "1.0.0-", notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"LeadingV", "v1.0.0", notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"LeadingBlank", " 1.0.0", notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"DottedPrerelease", "1.0.0-alpha.1", "", notMessageVersion},
                    VersionTextCase{"BuildMetadata", "1.0.0+build", "", notMessageVersion},
                    VersionTextCase{"PrereleaseAndBuild", "1.0.0-rc.1+b.2", "", notMessageVersion},
                    VersionTextCase{"OneOverTheBound", longestPrerelease + "a", notSemanticVersion,
                                    notSemanticVersion},
                    VersionTextCase{"HundredKilobytes", "1.0.0-" + std::string(100000, 'a'),
                                    notSemanticVersion, notSemanticVersion},
                    VersionTextCase{"HundredKilobytesOfDots", "1.0.0-" + repeated("a.", 50000) + "a",
                                    notSemanticVersion, notSemanticVersion}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageVersion, EqualityIsExactText) {
    EXPECT_EQ(MessageVersion("1.0.0"), MessageVersion("1.0.0"));
    EXPECT_NE(MessageVersion("1.0.0"), MessageVersion("1.0.0-alpha"));
    EXPECT_NE(MessageVersion("1.0.0"), MessageVersion(""));
    // Equality also works between the two classes, again by text.
    EXPECT_TRUE(GenericVersion("1.0.0") == MessageVersion("1.0.0"));
}

TEST(MessageVersion, OrdersBySemanticVersion) {
    // 1.1.0 < 1.10.0 shows that parts compare as numbers, not as text; a prerelease ranks below
    // its release.
    EXPECT_TRUE(MessageVersion("1.1.0") < MessageVersion("1.10.0"));
    EXPECT_FALSE(MessageVersion("1.10.0") < MessageVersion("1.1.0"));
    EXPECT_TRUE(MessageVersion("1.0.0-alpha") < MessageVersion("1.0.0"));
    EXPECT_FALSE(MessageVersion("1.0.0") < MessageVersion("1.0.0"));
}

// Ordering goes through the semver library's parse. "1.0.0-0" and "", both accepted at
// construction, throw there with the library's message, and so does a part of 256.
TEST(MessageVersion, OrderingTextsThatAreNotSemanticVersionsThrows) {
    EXPECT_EQ(invalidArgumentOf([] { (void)(MessageVersion("1.0.0-0") < MessageVersion("1.0.0")); }),
              invalidSemver);
    EXPECT_EQ(invalidArgumentOf([] { (void)(MessageVersion("") < MessageVersion("1.0.0")); }), invalidSemver);
    EXPECT_EQ(invalidArgumentOf([] { (void)(MessageVersion("1.0.0") < MessageVersion("256.0.0")); }),
              invalidSemver);
}

// Assigning to the source after the copy leaves the copy's text as it was.
TEST(MessageVersion, CopyAndAssignmentTakeTheText) {
    MessageVersion version("1.0.0");
    const MessageVersion copy(version);
    version = MessageVersion("2.0.0");
    EXPECT_EQ(copy.toString(), "1.0.0");
    EXPECT_EQ(version.toString(), "2.0.0");
}

TEST(MessageVersion, SharedConstants) {
    EXPECT_EQ(messageVersion1_0_0().toString(), "1.0.0");
    EXPECT_EQ(messageVersion1_1_0().toString(), "1.1.0");
    // anyMessageVersion holds the empty text, which both version classes accept.
    EXPECT_EQ(anyMessageVersion().toString(), "");
}

// ---- MessageVersionSemantic ---------------------------------------------------------------------------

struct RangeTextCase {
    const char* name;
    std::string range;
    bool valid;
};

void PrintTo(const RangeTextCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeTexts : public testing::TestWithParam<RangeTextCase> {};

TEST_P(RangeTexts, AcceptOrRejectWithTheClassMessage) {
    const RangeTextCase& c = GetParam();
    // Every rejection gives the same notVersionRange message, whatever the fault.
    EXPECT_EQ(invalidArgumentOf([&] { MessageVersionSemantic{c.range}; }), c.valid ? "" : notVersionRange);
    if (c.valid) {
        // Accepted ranges keep their text exactly, blanks included, as with "  1.0.0  ".
        EXPECT_EQ(MessageVersionSemantic(c.range).toString(), c.range);
    }
}

// The longest range the bound admits, made of many versions: checked without recursing per version.
const std::string longRange = "   1.0.0" + repeated(" ||1.0.0", 31);

// The check accepts operators <, >, <=, >=, = and "||", with or without a blank before the
// version. It refuses two bare versions in a row, tilde, caret and hyphen ranges, doubled or
// reordered operators, a dangling "||" or operator, and dotted prereleases. longRange is 8 + 31 ×
// 8 = 256 characters; one more blank is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeTexts,
    testing::Values(
        RangeTextCase{"Empty", "", true}, RangeTextCase{"Exact", "1.1.0", true},
        RangeTextCase{"Bounds", ">=1.0.0 <2.0.0", true},
        RangeTextCase{"BlankAfterOperator", ">= 1.0.0", true},
        RangeTextCase{"Alternatives", "1.0.0 || >=2.0.0", true}, RangeTextCase{"LeadingOr", "|| 1.0.0", true},
        RangeTextCase{"NoBlankBetween", "<2.0.0>1.0.0", true},
        RangeTextCase{"EqualsBeforeSecond", "1.0.0 =2.0.0", true},
        RangeTextCase{"BlanksAround", "  1.0.0  ", true}, RangeTextCase{"Prerelease", "1.0.0-alpha", true},
        RangeTextCase{"ColonPassesThePattern", "1.0.0:0", true},
        RangeTextCase{"ManyVersionsAtTheBound", longRange, true}, RangeTextCase{"OnlyABlank", " ", false},
        RangeTextCase{"OnlyBlanks", "     ", false}, RangeTextCase{"BlankSeparated", "1.0.0 2.0.0", false},
        RangeTextCase{"HyphenRange", "1.0.0 - 2.0.0", false}, RangeTextCase{"Tilde", "~1.0.0", false},
        RangeTextCase{"Caret", "^1.0.0", false}, RangeTextCase{"DoubledEquals", "==1.0.0", false},
        RangeTextCase{"EqualsBeforeGreater", "=>1.0.0", false},
        RangeTextCase{"BlankInsideOperator", "< =1.0.0", false},
        RangeTextCase{"TwoOrs", "|| || 1.0.0", false}, RangeTextCase{"TrailingOr", "1.0.0 ||", false},
        RangeTextCase{"TrailingOperator", "1.0.0 <", false}, RangeTextCase{"TwoNumbers", "1.0", false},
        RangeTextCase{"Letter", "a", false}, RangeTextCase{"DottedPrerelease", "1.0.0-alpha.1", false},
        RangeTextCase{"OneOverTheBound", longRange + " ", false},
        RangeTextCase{"HundredKilobytes", repeated("1.0.0 || ", 11111) + "1.0.0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageVersionSemantic, FromAVersionIsTheExactRange) {
    // A range built from a version has the version's text; a GenericVersion carrying build
    // metadata throws.
    EXPECT_EQ(MessageVersionSemantic(MessageVersion("1.2.3")).toString(), "1.2.3");
    EXPECT_EQ(MessageVersionSemantic(GenericVersion("")).toString(), "");
    EXPECT_THROW(MessageVersionSemantic(GenericVersion("1.0.0+build")), std::invalid_argument);
}

struct SatisfiesCase {
    const char* name;
    const char* range;
    const char* version;
    bool expected;
};

void PrintTo(const SatisfiesCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeSatisfies : public testing::TestWithParam<SatisfiesCase> {};

TEST_P(RangeSatisfies, GivesTheExpectedVerdict) {
    const SatisfiesCase& c = GetParam();
    // The version is wrapped in MessageVersion, so every version text in this table must pass its
    // constructor.
    EXPECT_EQ(MessageVersionSemantic(c.range).satisfies(MessageVersion(c.version)), c.expected);
}

// The empty range is satisfied by every version, even the empty one. A non-empty range refuses the
// empty version and refuses prereleases, even 1.0.0-beta under >=1.0.0.
INSTANTIATE_TEST_SUITE_P(Table, RangeSatisfies,
                         testing::Values(SatisfiesCase{"EmptyRangeRelease", "", "1.0.0", true},
                                         SatisfiesCase{"EmptyRangePrerelease", "", "1.0.0-beta", true},
                                         SatisfiesCase{"EmptyRangeEmptyVersion", "", "", true},
                                         SatisfiesCase{"RangeEmptyVersion", "1.0.0", "", false},
                                         SatisfiesCase{"ExactMatch", "1.1.0", "1.1.0", true},
                                         SatisfiesCase{"ExactOther", "1.1.0", "1.0.0", false},
                                         SatisfiesCase{"ExactPrerelease", "1.1.0", "1.1.0-beta", false},
                                         SatisfiesCase{"LowerBoundPrerelease", ">=1.0.0", "1.0.0-beta",
                                                       false},
                                         SatisfiesCase{"Alternative", "1.0.0 || >=2.0.0", "2.5.0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageVersionSemantic, RangesTheParserRejectsThrowOnEvaluation) {
    // "1.0.0-alpha" passes the range constructor but not the library's range parser, so the fault
    // only shows when satisfies is called.
    EXPECT_EQ(
        invalidArgumentOf([] { MessageVersionSemantic("1.0.0-alpha").satisfies(MessageVersion("1.0.0")); }),
        unexpectedToken);
    // ":" passes the range check but is no character of the range grammar.
    EXPECT_EQ(invalidArgumentOf([] { MessageVersionSemantic("1.0.0:0").satisfies(MessageVersion("1.0.0")); }),
              unexpectedToken);
}

TEST(MessageVersionSemantic, VersionsThatAreNotSemanticVersionsThrowOnEvaluation) {
    // Both versions pass their own constructors, but the library's version parse refuses them
    // during evaluation.
    EXPECT_EQ(invalidArgumentOf([] { MessageVersionSemantic("1.0.0").satisfies(GenericVersion("1.0.0+b")); }),
              invalidSemver);
    EXPECT_EQ(invalidArgumentOf([] { MessageVersionSemantic("1.0.0").satisfies(MessageVersion("1.0.0-x")); }),
              invalidSemver);
}

}  // namespace
