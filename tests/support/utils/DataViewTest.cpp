/*
 * Tests DataView<unsigned char>, a pointer and a size over bytes owned elsewhere. A default view
 * is null and empty, and copies share the same bytes. subview(offset, count), first and last
 * return views into the same array, and requests past the end throw std::out_of_range with exact
 * texts. This holds even when offset + count overflows std::size_t. The fixture supplies an
 * eight-byte array.
 */
#include "support/utils/DataView.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using View = Qelt::Utils::DataView<unsigned char>;
constexpr std::size_t maxSize = std::numeric_limits<std::size_t>::max();
// last reports a shorter text, which is checked on its own.
const char* const subviewError = "subview cannot be greater than the size of the data view";

class DataViewTest : public ::testing::Test {
protected:
    unsigned char bytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    View view{bytes, sizeof bytes};
};

// Only std::out_of_range is caught; a call that returns normally reaches FAIL.
void expectOutOfRange(const std::function<void()>& call, const char* text) {
    try {
        call();
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), text);
    }
}

TEST_F(DataViewTest, DefaultViewIsEmptyAndNull) {
    View empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.size(), 0u);
}

TEST_F(DataViewTest, SubviewReachingTheEndIsValid) {
    View tail = view.subview(5, 3);
    EXPECT_EQ(tail.data(), bytes + 5);
    EXPECT_EQ(tail.size(), 3u);
    // An empty view at offset 8, exactly the end, is allowed.
    EXPECT_EQ(view.subview(8, 0).size(), 0u);
}

TEST_F(DataViewTest, FirstAndLastOfZeroAndOfTheWholeSize) {
    EXPECT_EQ(view.first(0).size(), 0u);
    EXPECT_EQ(view.last(0).size(), 0u);
    // last(0) points one past the end, at bytes + 8.
    EXPECT_EQ(view.last(0).data(), bytes + 8);
    EXPECT_EQ(view.last(8).data(), bytes);
    EXPECT_EQ(view.last(8).size(), 8u);
    EXPECT_EQ(view.first(8).size(), 8u);
}

TEST_F(DataViewTest, SubviewPastTheEndThrows) {
    expectOutOfRange([&] { view.subview(5, 4); }, subviewError);
    expectOutOfRange([&] { view.subview(9, 0); }, subviewError);
    expectOutOfRange([&] { view.first(9); }, subviewError);
    expectOutOfRange([&] { view.last(9); }, "subview cannot be greater than the size of the data");
}

// offset + count wraps around to a small number here; the check must not be fooled by it.
TEST_F(DataViewTest, SubviewWhoseBoundsWouldWrapThrows) {
    // 2 + (max - 1) wraps to 0 and max + 2 wraps to 1, both within 8, yet both must throw.
    expectOutOfRange([&] { view.subview(2, maxSize - 1); }, subviewError);
    expectOutOfRange([&] { view.subview(maxSize, 2); }, subviewError);
}

TEST_F(DataViewTest, CopiesShareTheBytes) {
    View copy = view;
    EXPECT_EQ(copy.data(), view.data());
    EXPECT_EQ(copy.size(), view.size());
}

}  // namespace
