/*
 * Checks the semver parser: which texts a version accepts, how it prints them back, how versions
 * order, and how a range text decides whether a version satisfies it. Each parameterised suite
 * pairs a plain case struct with a PrintTo overload, so a failure shows the case name, and names
 * the generated tests from that same field. Version parsing goes through both the throwing and the
 * non-throwing entry points. Ranges are built from a string or string_view and judged through
 * satisfies, whose failures must arrive as std::invalid_argument carrying one of the two messages
 * below.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "abi/messages/SemanticVersion.h"
#include "tests/common/CaseNames.h"

namespace {

using semver::prerelease;
using semver::version;

// Exact message texts the tests compare with EXPECT_STREQ, so any change in the library's wording
// fails every reject case and every malformed-range case.
constexpr const char* invalidVersion = "semver::version::from_string invalid version.";
constexpr const char* unexpectedToken = "semver::range unexpected token.";

// ---- Parsing and printing ----------------------------------------------------------------------------

struct ParseCase {
    const char* name;
    const char* text;
    // Fields the parse must produce. Brace lists with three numbers leave the prerelease kind and
    // number to the version constructor's defaults.
    version expected;
    // Canonical form the parsed value must print. It can differ from text, as with leading zeros
    // or upper-case words.
    const char* printed;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionParses : public testing::TestWithParam<ParseCase> {};

TEST_P(VersionParses, ReadsFieldsAndPrintsCanonically) {
    const ParseCase& c = GetParam();
    const version parsed(c.text);
    EXPECT_EQ(parsed.major, c.expected.major);
    EXPECT_EQ(parsed.minor, c.expected.minor);
    EXPECT_EQ(parsed.patch, c.expected.patch);
    EXPECT_EQ(parsed.prerelease_kind, c.expected.prerelease_kind);
    EXPECT_EQ(parsed.prerelease_number, c.expected.prerelease_number);
    // The member and the free to_string must both give the same canonical text.
    EXPECT_EQ(parsed.to_string(), c.printed);
    EXPECT_EQ(semver::to_string(parsed), c.printed);
}

// Leading zeros are dropped, and words match regardless of case but print in lower case. A
// prerelease number of 0 is omitted, so "1.2.3-alpha.0" prints as "1.2.3-alpha", the same as a
// word given with no number.
INSTANTIATE_TEST_SUITE_P(
    Accepted, VersionParses,
    testing::Values(
        ParseCase{"Release", "1.2.3", {1, 2, 3}, "1.2.3"}, ParseCase{"Zero", "0.0.0", {0, 0, 0}, "0.0.0"},
        ParseCase{"Largest", "255.255.255", {255, 255, 255}, "255.255.255"},
        ParseCase{"LeadingZeros", "01.002.3", {1, 2, 3}, "1.2.3"},
        ParseCase{"ManyLeadingZeros", "0000000000001.0.0", {1, 0, 0}, "1.0.0"},
        ParseCase{"UpperCaseWord", "1.2.3-ALPHA.7", {1, 2, 3, prerelease::alpha, 7}, "1.2.3-alpha.7"},
        ParseCase{"MixedCaseWord", "1.2.3-BeTa.255", {1, 2, 3, prerelease::beta, 255}, "1.2.3-beta.255"},
        ParseCase{"WordWithoutNumber", "1.2.3-rc", {1, 2, 3, prerelease::rc, 0}, "1.2.3-rc"},
        ParseCase{"NumberZeroIsNotPrinted", "1.2.3-alpha.0", {1, 2, 3, prerelease::alpha, 0}, "1.2.3-alpha"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
    const char* name;
    const char* text;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionRejects : public testing::TestWithParam<RejectCase> {};

// A failed parse leaves the value as it was: a text that is not a version must not arrive half-read.
TEST_P(VersionRejects, FailsAndLeavesTheValueUnchanged) {
    // Every field is non-default, so any field a failed parse overwrote would show in the
    // comparison.
    const version original(9, 8, 7, prerelease::beta, 6);
    version target = original;
    EXPECT_FALSE(target.from_string_noexcept(GetParam().text));
    EXPECT_EQ(target, original);
    // The number is also checked on its own, so it is covered whatever fields operator== looks at.
    EXPECT_EQ(target.prerelease_number, 6);

    try {
        // The throwing form must reject the same text with std::invalid_argument and the
        // invalidVersion message, and must still leave target unchanged. Any other exception type
        // escapes the catch and fails the test.
        target.from_string(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), invalidVersion);
    }
    EXPECT_EQ(target, original);
    // The constructor from text follows the same rule and throws instead of yielding a value.
    EXPECT_THROW(version{GetParam().text}, std::invalid_argument);
}

// Each number must lie in 0..255, so "256.0.0" and a twelve-digit major fail. The text must be
// exactly three dot-separated numbers, optionally followed by a hyphen, a known word and at most
// one dot-number. Blanks at either end, build metadata after '+', and a number glued to the word
// are all refused.
INSTANTIATE_TEST_SUITE_P(
    Rejected, VersionRejects,
    testing::Values(RejectCase{"Empty", ""}, RejectCase{"TwoNumbers", "1.2"},
                    RejectCase{"ShortTwoNumbers", "10.20"}, RejectCase{"FourNumbers", "1.2.3.4"},
                    RejectCase{"MajorAbove255", "256.0.0"}, RejectCase{"PatchAbove255", "1.2.256"},
                    RejectCase{"TwelveDigitMajor", "123456789012.0.0"}, RejectCase{"LetterForPatch", "1.1.x"},
                    RejectCase{"WordCut", "1.2.3-al"}, RejectCase{"HyphenLast", "1.2.3-"},
                    RejectCase{"DotLast", "1.2.3-alpha."}, RejectCase{"NumberGluedToWord", "1.2.3-alpha1"},
                    RejectCase{"BuildMetadata", "1.2.3+build"}, RejectCase{"UnknownWord", "1.2.3-gamma"},
                    RejectCase{"NumberAbove255", "1.2.3-rc.256"},
                    RejectCase{"DottedIdentifiers", "1.2.3-rc.1.2"}, RejectCase{"TrailingBlank", "1.2.3 "},
                    RejectCase{"MissingMinor", "1..3"}, RejectCase{"LeadingBlank", " 1.2.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A default version is 0.1.0 with no prerelease, not 0.0.0.
TEST(SemanticVersion, DefaultIsZeroOneZeroRelease) {
    const version value;
    EXPECT_EQ(value, version(0, 1, 0));
    EXPECT_EQ(value.prerelease_kind, prerelease::none);
}

TEST(SemanticVersion, ReleaseDropsAPrereleaseNumber) {
    // With prerelease::none the constructor discards the given 7, so the number neither prints nor
    // stays in the field.
    const version value(1, 2, 3, prerelease::none, 7);
    EXPECT_EQ(value.prerelease_number, 0);
    EXPECT_EQ(value.to_string(), "1.2.3");
}

TEST(SemanticVersion, SuccessfulParseReplacesEveryField) {
    // Starts from a beta.4 value, so parsing a plain release has to clear the prerelease fields as
    // well as the numbers.
    version value(9, 9, 9, prerelease::beta, 4);
    EXPECT_TRUE(value.from_string_noexcept("1.0.0"));
    EXPECT_EQ(value, version(1, 0, 0));
}

// ---- Ordering -----------------------------------------------------------------------------------------

struct OrderCase {
    const char* lower;
    const char* higher;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.lower << " < " << c.higher;
}

class VersionOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrder, LowerSortsBelowHigher) {
    const version lower(GetParam().lower);
    const version higher(GetParam().higher);
    // compare only promises a sign, so the test checks below and above zero rather than -1 and 1.
    EXPECT_LT(lower.compare(higher), 0);
    EXPECT_GT(higher.compare(lower), 0);
    EXPECT_TRUE(lower < higher);
    EXPECT_TRUE(lower <= higher);
    EXPECT_TRUE(higher > lower);
    EXPECT_TRUE(higher >= lower);
    EXPECT_TRUE(lower != higher);
    EXPECT_FALSE(lower == higher);
    EXPECT_FALSE(higher < lower);
}

INSTANTIATE_TEST_SUITE_P(Chain, VersionOrder,
                         testing::Values(OrderCase{"1.0.0-alpha.1", "1.0.0-alpha.2"},
                                         OrderCase{"1.0.0-alpha.2", "1.0.0-beta"},
                                         OrderCase{"1.0.0-alpha.9", "1.0.0-beta"},
                                         OrderCase{"1.0.0-beta", "1.0.0-rc.1"},
                                         OrderCase{"1.0.0-rc.1", "1.0.0"}, OrderCase{"1.0.0", "1.0.1"},
                                         OrderCase{"1.1.0", "1.10.0"}, OrderCase{"1.255.255", "2.0.0"},
                                         OrderCase{"0.0.0", "0.0.1"}),
                         [](const auto& info) {
                             // Test names are built from both version texts, so each pair gets its
                             // own distinct name.
                             return Qelt::Testing::caseNameOf(info.param.lower) + "_Below_" +
                                    Qelt::Testing::caseNameOf(info.param.higher);
                         });

TEST(SemanticVersion, EqualVersionsCompareEqual) {
    // A parsed prerelease and one built from fields must compare exactly equal.
    EXPECT_EQ(version("1.2.3-rc.4").compare(version(1, 2, 3, prerelease::rc, 4)), 0);
    EXPECT_TRUE(version("1.2.3") <= version("1.2.3"));
    EXPECT_TRUE(version("1.2.3") >= version("1.2.3"));
}

// ---- Ranges -------------------------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    const char* range;
    const char* candidate;
    bool includePrerelease;
    bool expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeSatisfaction : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeSatisfaction, GivesTheExpectedVerdict) {
    const RangeCase& c = GetParam();
    const std::string text = c.range;
    const semver::range range(text);
    EXPECT_EQ(range.satisfies(version(c.candidate), c.includePrerelease), c.expected);
    // A range is parsed afresh by every test.
    EXPECT_EQ(range.satisfies(version(c.candidate), c.includePrerelease), c.expected);
}

// In the expected verdicts, a prerelease candidate without includePrerelease passes only against a
// comparator naming the same three numbers. So 2.0.0-alpha.1 passes >=1.0.0 <2.0.0 because it
// sorts below 2.0.0, while 1.5.0-beta.1 fails. Comparators side by side must all hold, with or
// without a blank between them, and '||' alternatives are tried in turn. An empty range accepts
// any release, and a trailing unknown word still gives true without a throw.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, RangeSatisfaction,
    testing::Values(RangeCase{"InsideBounds", ">=1.0.0 <2.0.0", "1.5.0", false, true},
                    RangeCase{"UpperBoundExcluded", ">=1.0.0 <2.0.0", "2.0.0", false, false},
                    RangeCase{"LowerBoundIncluded", ">=1.0.0 <2.0.0", "1.0.0", false, true},
                    RangeCase{"PrereleaseNotNamed", ">=1.0.0 <2.0.0", "1.5.0-beta.1", false, false},
                    RangeCase{"PrereleaseAllowedByCaller", ">=1.0.0 <2.0.0", "1.5.0-beta.1", true, true},
                    RangeCase{"PrereleaseOfNamedUpperBound", ">=1.0.0 <2.0.0", "2.0.0-alpha.1", false, true},
                    RangeCase{"PrereleaseBelowLowerBound", ">=1.0.0 <2.0.0", "1.0.0-rc.1", false, false},
                    RangeCase{"PrereleaseBelowRelease", "<1.0.0", "1.0.0-rc.1", false, true},
                    RangeCase{"SecondSetAfterFailedFirst", "<1.0.0 >2.0.0 || 3.0.0", "3.0.0", false, true},
                    RangeCase{"NoSetMatches", "<1.0.0 >2.0.0 || 3.0.0", "2.5.0", false, false},
                    RangeCase{"ExactPrerelease", "1.0.0-alpha.1", "1.0.0-alpha.1", false, true},
                    RangeCase{"OtherPrereleaseNumber", "1.0.0-alpha.1", "1.0.0-alpha.2", false, false},
                    RangeCase{"ReleaseAgainstPrereleaseRange", "1.0.0-alpha.1", "1.0.0", false, false},
                    RangeCase{"WordCaseIgnored", "1.0.0-ALPHA.1", "1.0.0-alpha.1", false, true},
                    RangeCase{"EmptyRangeRelease", "", "1.0.0", false, true},
                    RangeCase{"EmptyRangePrerelease", "", "1.0.0-beta", false, false},
                    RangeCase{"EmptyRangePrereleaseAllowed", "", "1.0.0-beta", true, true},
                    RangeCase{"ComparatorsWithoutBlank", "<2.0.0>1.0.0", "1.5.0", false, true},
                    RangeCase{"EqualOperator", "=1.2.3", "1.2.3", false, true},
                    RangeCase{"BlanksAround", "  >=  1.0.0  ", "1.0.0", false, true},
                    RangeCase{"AlternativeSecond", "1.0.0 || 2.0.0", "2.0.0", false, true},
                    RangeCase{"AlternativeNeither", "1.0.0 || 2.0.0", "1.5.0", false, false},
                    RangeCase{"LessOrEqual", "<=1.0.0", "1.0.0", false, true},
                    RangeCase{"Greater", ">1.0.0", "1.0.0", false, false},
                    RangeCase{"TrailingWordEndsEvaluation", ">=1.0.0 xyz", "1.0.0", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedRangeCase {
    const char* name;
    const char* range;
    const char* candidate;
};

void PrintTo(const MalformedRangeCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeMalformed : public testing::TestWithParam<MalformedRangeCase> {};

TEST_P(RangeMalformed, ThrowsUnexpectedToken) {
    const std::string text = GetParam().range;
    try {
        // Construction and evaluation sit in one expression, so a throw from either counts. The
        // candidate is always a valid version, which leaves the range text as the only cause.
        semver::range(text).satisfies(version(GetParam().candidate), false);
        FAIL() << "accepted " << text;
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), unexpectedToken);
    }
}

// The range grammar is stricter than version parsing. A prerelease needs its number, and a leading
// zero is not read as part of a number. Only <, <=, >, >=, =, spaces and '||' are accepted, so
// tildes, stars, hyphen ranges, tabs and non-ASCII bytes all throw.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RangeMalformed,
    testing::Values(MalformedRangeCase{"PrereleaseWithoutNumber", "1.0.0-alpha", "1.0.0"},
                    MalformedRangeCase{"LeadingZeroSplitsNumber", "1.00.0", "1.0.0"},
                    MalformedRangeCase{"MissingPatch", "1.0", "1.0.0"},
                    MalformedRangeCase{"NumberAbove255", "256.0.0", "1.0.0"},
                    MalformedRangeCase{"DoubledEquals", "==1.0.0", "1.0.0"},
                    MalformedRangeCase{"LessLast", "<", "1.0.0"},
                    MalformedRangeCase{"GreaterLast", ">", "1.0.0"},
                    MalformedRangeCase{"OperatorAfterVersion", "1.0.0 <", "1.0.0"},
                    MalformedRangeCase{"HyphenRange", "1.0.0 - 2.0.0", "1.0.0"},
                    MalformedRangeCase{"ColonAfterVersion", "1.0.0:0", "1.0.0"},
                    MalformedRangeCase{"ColonFirst", ":1.0.0", "1.0.0"},
                    MalformedRangeCase{"Tilde", "~1.0.0", "1.0.0"}, MalformedRangeCase{"Star", "*", "1.0.0"},
                    MalformedRangeCase{"TabBetweenComparators", "1.0.0\t<2.0.0", "1.0.0"},
                    MalformedRangeCase{"NonAscii", "1.0.0 \xc3\xa9", "1.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The range is given a buffer of exactly its characters, without a terminator, so that a read past
// the end shows up under AddressSanitizer.
class RangeEnd : public testing::TestWithParam<const char*> {};

TEST_P(RangeEnd, NeverReadsBeyondTheText) {
    const std::size_t length = std::strlen(GetParam());
    // Allocates exactly length bytes and copies without the terminator, so the string_view ends at
    // the last character.
    const std::unique_ptr<char[]> exact(new char[length]);
    std::memcpy(exact.get(), GetParam(), length);
    // Construction sits outside any try, so it must not throw for any of these texts. Errors may
    // only come from satisfies.
    const semver::range range(std::string_view(exact.get(), length));
    // Either verdict is allowed. Every call only has to finish, and any throw must be the
    // unexpected-token error.
    for (const char* candidate : {"1.0.0", "0.0.1", "1.0.0-alpha.1"}) {
        try {
            range.satisfies(version(candidate), false);
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), unexpectedToken);
        }
    }
}

// Each text ends mid-token or right after an operator, hyphen, dot or blank, where a parser would
// look at the next character. "99999" ends inside a number too large for a version field.
INSTANTIATE_TEST_SUITE_P(TrailingCharacters, RangeEnd,
                         testing::Values("<", ">", "|", "=", "1.0.0 <", "1.0.0 >", "1.0.0 |", "1.0.0 ||",
                                         "1.0.0 <=", "1.0.0-", "1.0.0-alp", "1.0.0-alpha.", "1.", "1.0.0 ",
                                         "99999"));

}  // namespace
