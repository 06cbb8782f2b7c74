/*
 * Tests the UTF-8 and wide-string helpers. The strict conversions must round-trip well-formed text
 * and throw std::range_error on bad input. The ReplacingInvalid variants put a replacement
 * character where each bad sequence or value was. Further tests cover the below-256 ASCII check
 * and the buffer-filling toAnsiString.
 */
#include "support/utils/TextHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Qelt::Senvara::Utils {
namespace {

struct TextCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// Googletest finds this overload by argument lookup and prints only the case name in failure
// messages, not the raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextRoundTripTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoundTripTest, WidensToCodePointsAndNarrowsBack) {
    EXPECT_EQ(GetParam().wide, toWideString(GetParam().utf8));
    EXPECT_EQ(GetParam().utf8, toNarrowString(GetParam().wide));
}

// Each pair is checked in both directions, and the lambda names each generated test after its
// case. EmbeddedZero uses explicit lengths because the pointer-only constructors would stop at the
// zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTripTest,
    ::testing::Values(TextCase{"Empty", "", L""}, TextCase{"Ascii", "senvara.log", L"senvara.log"},
                      TextCase{"TwoByteLatin", "caf\xC3\xA9", L"caf\u00E9"},
                      TextCase{"ThreeByteCjk", "\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
                      TextCase{"FourByteEmoji", "a\xF0\x9F\x98\x80z", L"a\U0001F600z"},
                      TextCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
                      TextCase{"EmbeddedZero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class MalformedUtf8Test : public ::testing::TestWithParam<MalformedCase> {};

// Every malformed input must be refused by the strict widening, yet the lenient one must still
// return text containing at least one replacement character.
TEST_P(MalformedUtf8Test, IsARangeErrorOrReplaced) {
    EXPECT_THROW(toWideString(GetParam().bytes), std::range_error);
    EXPECT_NE(std::wstring::npos, toWideStringReplacingInvalid(GetParam().bytes).find(L'\uFFFD'));
}

TEST(WideTextTest, ReplacementResynchronisesAfterTheBadByte) {
    // The literal is split because a hex escape swallows any following hex digits, so "\x80b"
    // would be one escape. The stray byte becomes a single replacement, and decoding resumes at b.
    EXPECT_EQ(L"a\uFFFDb\u00E9", toWideStringReplacingInvalid("a\x80"
                                                              "b\xC3\xA9"));
}

INSTANTIATE_TEST_SUITE_P(Bytes, MalformedUtf8Test,
                         ::testing::Values(MalformedCase{"StrayContinuation", "a\x80"},
                                           MalformedCase{"CutTwoByte", "ab\xC3"},
                                           MalformedCase{"CutFourByte", "\xF0\x9F\x98"},
                                           MalformedCase{"ContinuationMissing", "\xC3("},
                                           MalformedCase{"OverlongSlash", "\xC0\xAF"},
                                           MalformedCase{"OverlongThreeByte", "\xE0\x80\xAF"},
                                           MalformedCase{"Surrogate", "\xED\xA0\x80"},
                                           MalformedCase{"AboveLargest", "\xF4\x90\x80\x80"},
                                           MalformedCase{"InvalidLead", "\xFF"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NarrowTextTest, ValuesThatAreNoCharacterAreRefusedOrReplaced) {
    // 0xD800 is a surrogate, 0x110000 is past the largest code point, and -1 is out of range. The
    // lenient form keeps the x and replaces only the bad value.
    for (wchar_t bad :
         {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)}) {
        const std::wstring text = std::wstring(L"x") + bad;
        EXPECT_THROW(toNarrowString(text), std::range_error);
        EXPECT_EQ("x\xEF\xBF\xBD", toNarrowStringReplacingInvalid(text));
    }
}

// The accented e passes because the check accepts any value below 256, not only below 128.
TEST(AsciiTextTest, AcceptsValuesBelow256Only) {
    EXPECT_TRUE(isAsciiString(L""));
    EXPECT_TRUE(isAsciiString(L"caf\u00E9"));
    EXPECT_FALSE(isAsciiString(L"\u20AC5"));
    EXPECT_EQ("plain", toAsciiString(L"plain"));
    try {
        toAsciiString(L"\u20AC5");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("String contains non-ASCII characters", e.what());
    }
}

// A null buffer asks for the size needed including the terminator. Two two-byte characters, plus
// t, plus the zero make 6. A buffer one byte short, or a null text, gives 0.
TEST(AnsiTextTest, WritesTheTerminatedTextWhenTheBufferHoldsIt) {
    const wchar_t* text = L"\u00E9t\u00E9";
    EXPECT_EQ(6, toAnsiString(text, nullptr, 0));
    char exact[6];
    ASSERT_EQ(6, toAnsiString(text, exact, sizeof exact));
    EXPECT_STREQ("\xC3\xA9t\xC3\xA9", exact);
    char small[5];
    EXPECT_EQ(0, toAnsiString(text, small, sizeof small));
    EXPECT_EQ(0, toAnsiString(nullptr, exact, sizeof exact));
}

}  // namespace
}  // namespace Qelt::Senvara::Utils
