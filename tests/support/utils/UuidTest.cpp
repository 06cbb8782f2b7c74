/*
 * Checks that createUuid without text gives distinct random UUIDs in lowercase 36-character form.
 * Given text, it parses to the same UUID printed lowercase. Malformed text throws
 * std::invalid_argument from createUuid and std::runtime_error from the WinUuid constructor.
 */
#include "support/utils/Uuid.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Utils {
namespace {

TEST(UuidTest, FreshUuidsAreDistinctRandomAndCanonical) {
    const std::string first = createUuid()->toString();
    const std::string second = createUuid()->toString();
    EXPECT_NE(first, second);
    for (const std::string& text : {first, second}) {
        ASSERT_EQ(36u, text.size());
        EXPECT_TRUE(Senvara::Abi::isValidUuid(text)) << text;
        EXPECT_EQ(std::string::npos, text.find_first_of("ABCDEF")) << text;
        // Index 14 is the first digit of the third group (8+1+4+1), where a random UUID carries
        // version 4.
        EXPECT_EQ('4', text[14]) << "version: " << text;
        // Index 19 starts the fourth group (14+4+1), and its variant digit is one of 8, 9, a or b.
        EXPECT_NE(std::string::npos, std::string("89ab").find(text[19])) << "variant: " << text;
    }
}

TEST(UuidTest, UppercaseTextGivesTheSameUuidInLowercase) {
    EXPECT_EQ("0f8fad5b-d9cb-469f-a165-70867728950e",
              createUuid("0F8FAD5B-D9CB-469F-A165-70867728950E")->toString());
    EXPECT_EQ("00000000-0000-0000-0000-000000000000",
              createUuid("00000000-0000-0000-0000-000000000000")->toString());
}

class MalformedUuidTextTest : public ::testing::TestWithParam<std::string> {};

// createUuid reports the text it refused, while WinUuid built directly gives only a fixed message.
TEST_P(MalformedUuidTextTest, IsAnInvalidArgumentNamingTheText) {
    try {
        createUuid(GetParam());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(GetParam() + " is not a valid Uuid", e.what());
    }
    try {
        WinUuid direct(GetParam());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Failed to generate UUID", e.what());
    }
}

// Braces around valid text, one digit short, and empty text.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedUuidTextTest,
                         ::testing::Values("{0f8fad5b-d9cb-469f-a165-70867728950e}",
                                           "0f8fad5b-d9cb-469f-a165-70867728950", ""));

}  // namespace
}  // namespace Qelt::Utils
