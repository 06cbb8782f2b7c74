/*
 * Tests ConnectionIdentifier, a name plus a uuid whose text form is "name_uuid". It can be built
 * from that text, from a name and a uuid string, or from a name and an IUuid object. Each
 * constructor checks its input and throws std::invalid_argument with an exact message, and the
 * tests pin those messages, which differ between constructors. Comparisons, including those
 * against plain strings, follow the text form. isValidUuid accepts only a whole string in the
 * hyphenated 8-4-4-4-12 hex shape, in either letter case.
 */
#include "support/utils/ConnectionIdentifier.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace Qelt::Senvara::Abi {
namespace {

const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
// Paired with name "a", otherUuid shows that order goes by the whole text: "a_7c…" sorts before
// "b_0f…" even though this uuid sorts after the other.
const std::string otherUuid = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Returns what() of a std::invalid_argument, or a fixed text if nothing is thrown. Any other
// exception escapes and fails the test.
template <typename Call>
std::string invalidArgumentText(Call call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no std::invalid_argument";
}

TEST(ConnectionIdentifierTest, TextFormSplitsAtTheLastUnderscore) {
    const ConnectionIdentifier session("clientSession_" + uuid);
    EXPECT_EQ("clientSession", session.getName());
    EXPECT_EQ(uuid, session.getUuid());
    EXPECT_EQ("clientSession_" + uuid, session.toString());

    // Splitting at the last underscore lets the name itself hold underscores.
    const ConnectionIdentifier nested("a_b_" + uuid);
    EXPECT_EQ("a_b", nested.getName());
    EXPECT_EQ(uuid, nested.getUuid());
}

class RejectedTextTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RejectedTextTest, NamesTheOffendingText) {
    const std::string text = GetParam();
    EXPECT_FALSE(ConnectionIdentifier::isConnectionIdentifierString(text));
    EXPECT_EQ("string " + text + " is not a connectionIdentifier string",
              invalidArgumentText([&] { ConnectionIdentifier identifier(text); }));
}

// The rejected texts are: an empty name, an empty uuid part, no underscore, a non-uuid part, the
// empty string, a braced uuid and a trailing blank. Each must fail both the string check and the
// constructor, and the message must quote the text.
INSTANTIATE_TEST_SUITE_P(Texts, RejectedTextTest,
                         ::testing::Values("_" + uuid, "abc_", "abc", "abc_xyz", "", "abc_{" + uuid + "}",
                                           "abc_" + uuid + " "));

TEST(ConnectionIdentifierTest, UppercaseUuidIsKeptAsGiven) {
    const std::string upper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const ConnectionIdentifier shouting("name", upper);
    EXPECT_EQ(upper, shouting.getUuid());
    // The uuid is kept exactly as given and compared as text, so case alone makes two identifiers
    // differ. The parts form and the text form of the same values are equal.
    EXPECT_NE(ConnectionIdentifier("name", uuid), shouting);
    EXPECT_EQ(ConnectionIdentifier("name", uuid), ConnectionIdentifier("name_" + uuid));
}

// The parts constructor rejects an empty name or uuid before checking the uuid's shape, using
// messages unlike those of the IUuid constructor.
TEST(ConnectionIdentifierTest, PartsAreChecked) {
    EXPECT_EQ("connection name and uuid must have values",
              invalidArgumentText([] { ConnectionIdentifier identifier("name", ""); }));
    EXPECT_EQ("connection name and uuid must have values",
              invalidArgumentText([] { ConnectionIdentifier identifier("", uuid); }));
    EXPECT_EQ("not a valid uuid",
              invalidArgumentText([] { ConnectionIdentifier identifier("name", "abc"); }));
}

// Returns whatever text it was given, so an invalid uuid can be fed through the IUuid constructor.
struct FixedUuid : Qelt::Utils::IUuid {
    explicit FixedUuid(std::string text) : text(std::move(text)) {}
    std::string toString() const override { return text; }
    std::string text;
};

TEST(ConnectionIdentifierTest, UuidObjectIsCheckedAndKeptAsText) {
    const ConnectionIdentifier fromObject("clientSession", FixedUuid(uuid));
    EXPECT_EQ("clientSession_" + uuid, fromObject.toString());
    EXPECT_EQ("connection name cannot be empyty",
              invalidArgumentText([] { ConnectionIdentifier identifier("", FixedUuid(uuid)); }));
    EXPECT_EQ("invalid uuid",
              invalidArgumentText([] { ConnectionIdentifier identifier("n", FixedUuid("x")); }));
    // A freshly generated uuid passes the same check.
    EXPECT_NO_THROW(ConnectionIdentifier("n", *Qelt::Utils::createUuid()));
}

TEST(ConnectionIdentifierTest, OrderFollowsTheTextForm) {
    const ConnectionIdentifier a("a", otherUuid);
    const ConnectionIdentifier b("b", uuid);
    EXPECT_LT(a, b);
    EXPECT_LE(a, b);
    EXPECT_GT(b, a);
    EXPECT_GE(b, a);
    EXPECT_TRUE(a == "a_" + otherUuid);
    EXPECT_TRUE(a != "b_" + otherUuid);
    // A plain string compares against the text form: "a_…" is below "b" and above "a", because "a"
    // is a prefix of it.
    EXPECT_TRUE(a < "b");
    EXPECT_TRUE(a > "a");
    EXPECT_TRUE(a <= "a_" + otherUuid);
    EXPECT_TRUE(a >= "a_" + otherUuid);
    std::ostringstream out;
    out << a;
    EXPECT_EQ(a.toString(), out.str());
}

struct UuidTextCase {
    const char* name;
    std::string text;
    bool valid;
};

// Prints only the case name, so failure output shows a readable label instead of the struct bytes.
void PrintTo(const UuidTextCase& c, std::ostream* os) {
    *os << c.name;
}

class UuidTextTest : public ::testing::TestWithParam<UuidTextCase> {};

TEST_P(UuidTextTest, IsAFullMatchOfTheCanonicalShape) {
    EXPECT_EQ(GetParam().valid, isValidUuid(GetParam().text));
}

// The name generator turns each case name into the test's suffix, which gtest requires to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, UuidTextTest,
    ::testing::Values(UuidTextCase{"Lowercase", uuid, true},
                      UuidTextCase{"Uppercase", "0F8FAD5B-D9CB-469F-A165-70867728950E", true},
                      UuidTextCase{"Braces", "{" + uuid + "}", false},
                      UuidTextCase{"OneDigitMissing", uuid.substr(1), false},
                      UuidTextCase{"OneDigitMore", uuid + "0", false},
                      UuidTextCase{"NoHyphens", "0f8fad5bd9cb469fa16570867728950e", false},
                      UuidTextCase{"HyphenMoved", "0f8fad5-bd9cb-469f-a165-70867728950e", false},
                      UuidTextCase{"NotHex", "0f8fad5b-d9cb-469f-a165-70867728950g", false},
                      UuidTextCase{"LeadingBlank", " " + uuid.substr(1), false},
                      UuidTextCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Qelt::Senvara::Abi
