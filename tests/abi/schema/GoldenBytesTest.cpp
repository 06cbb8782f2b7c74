#include "tests/abi/schema/SchemaTestSupport.h"

#include <memory>

namespace Qelt::Senvara::Abi::SchemaTest {

// The one golden-byte test; each schema's table instantiates it.
TEST_P(GoldenBytesTest, EncodesToTheBytesAndDecodesBack) {
    const GoldenCase& c = GetParam();
    const std::unique_ptr<Message> expected = c.build();

    EXPECT_EQ(hex(c.canonical), toHex(encode(*expected)));

    const std::unique_ptr<Message> decoded = decode(*expected, fromHex(c.wire));
    ASSERT_NE(nullptr, decoded) << "the bytes did not decode";
    EXPECT_TRUE(sameFields(*expected, *decoded));
    // Bitwise, unlike the field comparison: also catches a lost sign of -0.0.
    EXPECT_EQ(hex(c.canonical), toHex(encode(*decoded)));
}

}  // namespace Qelt::Senvara::Abi::SchemaTest
