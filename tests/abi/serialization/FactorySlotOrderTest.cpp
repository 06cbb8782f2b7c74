#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "abi/messages/MessageClassList.h"
#include "abi/serialization/IInboundMessageFactory.h"
#include "abi/serialization/IOutboundMessageFactory.h"

namespace {

using namespace Qelt::Senvara::Abi;

// The order of the virtual operations is part of the library's binary interface. The Itanium C++ ABI stores a
// pointer to a virtual member function as one plus the byte offset of its slot; on other layouts (the low bit
// clear) the order cannot be read this way.
template <typename Pointer>
std::ptrdiff_t slotOf(Pointer pointer) {
    static_assert(sizeof(Pointer) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &pointer, sizeof words);
    if ((words[0] & 1) == 0) {
        return -1;
    }
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The type numbers of the operations, in slot order, after checking that the slots follow each other
// directly from firstSlot on.
std::vector<std::uint32_t> typesInSlotOrder(const std::map<std::ptrdiff_t, std::uint32_t>& typeBySlot,
                                            std::ptrdiff_t firstSlot) {
    std::vector<std::uint32_t> types;
    std::ptrdiff_t expectedSlot = firstSlot;
    for (const auto& [slot, type] : typeBySlot) {
        EXPECT_EQ(slot, expectedSlot++) << "type " << type;
        types.push_back(type);
    }
    return types;
}

TEST(FactorySlotOrder, OutboundSerializeOverloadsFollowTheDestructor) {
    using Serialize = std::unique_ptr<const IMessage> (IOutboundMessageFactory::*)(
        const TestPackage&, const std::string&, const std::string&);
    if (slotOf(static_cast<Serialize>(&IOutboundMessageFactory::serialize)) < 0) {
        GTEST_SKIP() << "virtual member pointers of another layout";
    }
    std::map<std::ptrdiff_t, std::uint32_t> typeBySlot;
#define SENVARA_RECORD_SLOT(Class)                                                              \
    typeBySlot[slotOf(static_cast<std::unique_ptr<const IMessage> (IOutboundMessageFactory::*)( \
                          const Class&, const std::string&, const std::string&)>(               \
        &IOutboundMessageFactory::serialize))] = toUnderlying(MessageTypeTraits::typeOf<Class>());
    SENVARA_MESSAGE_CLASSES(SENVARA_RECORD_SLOT)
#undef SENVARA_RECORD_SLOT
    // The destructor takes the first two slots (complete and deleting).
    EXPECT_EQ(typesInSlotOrder(typeBySlot, 2),
              (std::vector<std::uint32_t>{2,  3,  21, 22, 17, 18, 5,  6,  9,  10, 16, 19, 20, 24, 26, 27,
                                          28, 29, 30, 31, 32, 33, 35, 34, 36, 37, 38, 39, 40, 41, 42, 43}));
}

// Not the numeric order and not the outbound one: 22 before 21, the control signals before PPG.
TEST(FactorySlotOrder, InboundTypedOperationsFollowCreateSerializedMessage) {
    const std::ptrdiff_t create = slotOf(&IInboundMessageFactory::createSerializedMessage);
    if (create < 0) {
        GTEST_SKIP() << "virtual member pointers of another layout";
    }
    EXPECT_EQ(create, 2);
    std::map<std::ptrdiff_t, std::uint32_t> typeBySlot;
#define SENVARA_RECORD_SLOT(Class) \
    typeBySlot[slotOf(&IInboundMessageFactory::to##Class)] = toUnderlying(MessageTypeTraits::typeOf<Class>());
    SENVARA_MESSAGE_CLASSES(SENVARA_RECORD_SLOT)
#undef SENVARA_RECORD_SLOT
    EXPECT_EQ(typesInSlotOrder(typeBySlot, create + 1),
              (std::vector<std::uint32_t>{2,  3,  22, 21, 5,  6,  9,  10, 16, 17, 18, 19, 20, 24, 26, 27,
                                          28, 29, 30, 31, 32, 33, 35, 34, 36, 37, 38, 39, 40, 41, 42, 43}));
}

}  // namespace
