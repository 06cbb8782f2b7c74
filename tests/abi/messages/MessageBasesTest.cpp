/*
 * Tests the MessageClass base through small local message classes. It checks that new objects
 * carry their class version, that setVersion changes only the carried version, and that copies and
 * moves keep it even when written by hand. It also checks that construction avoids a base's
 * setVersion override, that equality compares type and carried version, and that deletion works
 * through each base. A buffer-backed IMessage then checks that the type helpers read the decoded
 * header and that the header and payload views split the bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/IMessage.h"

namespace {

using namespace Qelt::Senvara::Abi;

// Small message classes declared the way every message class declares itself.
class ControlMessage : public MessageClass<ControlMessage> {
public:
    static constexpr MessageType messageType = MessageType::ModuleControlSignal;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    std::string text = "a text long enough to live on the heap, so a lost destructor shows as a leak";
};

class LoadMessage : public MessageClass<LoadMessage> {
public:
    static constexpr MessageType messageType = MessageType::CognitiveLoad;
    // V1_1_0 gives this class a version different from ControlMessage's, which the tests use to
    // tell the two apart.
    static constexpr ClassVersion classVersion = ClassVersion::V1_1_0;
};

// Copy and move written by hand; the move does not name the virtual base, and must still carry the
// source's version.
class HandCopiedMessage : public MessageClass<HandCopiedMessage> {
public:
    static constexpr MessageType messageType = MessageType::DataVaultResult;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    HandCopiedMessage() = default;
    // Names IVersioned explicitly because a virtual base is built by the most derived class; left
    // out, it would be default-constructed.
    HandCopiedMessage(const HandCopiedMessage& other)
        : IVersioned(other), MessageClass(other), sessionId(other.sessionId) {}
    // other is an lvalue here, so MessageClass's copy constructor runs even in this move. The
    // test's expectation of 3.0.0-beta rests on that copy carrying the version.
    HandCopiedMessage(HandCopiedMessage&& other)
        : MessageClass(other), sessionId(std::move(other.sessionId)) {}

    std::string sessionId;
};

// A base that, like a frame of samples, overrides setVersion; building or copying a message must not
// go through the override.
class OverridingBase : public GenericMessage {
public:
    // Counts calls so a test can tell whether construction or copying reached this override.
    void setVersion(const MessageVersion& version) override {
        ++overrideCalls;
        GenericMessage::setVersion(version);
    }
    int overrideCalls = 0;
};

// The second template argument makes OverridingBase the base, so the class version has to be set
// without going through its override.
class OverridingMessage : public MessageClass<OverridingMessage, OverridingBase> {
public:
    static constexpr MessageType messageType = MessageType::IMUFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

TEST(MessageBases, NewMessagesCarryTheirClassVersion) {
    EXPECT_EQ(ControlMessage().getVersion().toString(), "1.0.0");
    EXPECT_EQ(LoadMessage().getVersion().toString(), "1.1.0");
    EXPECT_EQ(LoadMessage().getMessageVersion().toString(), "1.1.0");
    EXPECT_EQ(ControlMessage().getMessageType(), MessageType::ModuleControlSignal);
    EXPECT_EQ(LoadMessage().getMessageType(), MessageTypeTraits::typeOf<LoadMessage>());
}

TEST(MessageBases, SetVersionChangesTheCarriedVersionOnly) {
    LoadMessage message;
    // 1.0.1 replaces the carried version, while getMessageVersion keeps reporting the class's
    // 1.1.0.
    message.setVersion(MessageVersion("1.0.1"));
    EXPECT_EQ(message.getVersion().toString(), "1.0.1");
    EXPECT_EQ(message.getMessageVersion().toString(), "1.1.0");
}

TEST(MessageBases, CopiesCarryTheSourceVersion) {
    ControlMessage message;
    message.setVersion(MessageVersion("2.0.0"));
    const ControlMessage copy(message);
    EXPECT_EQ(copy.getVersion().toString(), "2.0.0");

    ControlMessage assigned;
    assigned = message;
    EXPECT_EQ(assigned.getVersion().toString(), "2.0.0");

    // The move comes after the copy and the assignment from the same source, so the source still
    // carries 2.0.0 at this point.
    ControlMessage moved(std::move(message));
    EXPECT_EQ(moved.getVersion().toString(), "2.0.0");
}

TEST(MessageBases, HandWrittenCopiesCarryTheSourceVersion) {
    HandCopiedMessage message;
    message.sessionId = "session";
    message.setVersion(MessageVersion("3.0.0-beta"));
    const HandCopiedMessage copy(message);
    EXPECT_EQ(copy.getVersion().toString(), "3.0.0-beta");
    const HandCopiedMessage moved(std::move(message));
    EXPECT_EQ(moved.getVersion().toString(), "3.0.0-beta");
    EXPECT_EQ(moved.sessionId, "session");
    EXPECT_EQ(HandCopiedMessage().getVersion().toString(), "1.0.0");
}

TEST(MessageBases, ConstructionAndCopyDoNotCallAnOverride) {
    OverridingMessage message;
    EXPECT_EQ(message.overrideCalls, 0);
    EXPECT_EQ(message.getVersion().toString(), "1.0.0");
    message.setVersion(MessageVersion("1.0.1"));
    EXPECT_EQ(message.overrideCalls, 1);
    const OverridingMessage copy(message);
    EXPECT_EQ(copy.overrideCalls, 1);  // the counter is copied, not bumped
    EXPECT_EQ(copy.getVersion().toString(), "1.0.1");
}

TEST(MessageBases, EqualityComparesTypeAndCarriedVersion) {
    ControlMessage first;
    ControlMessage second;
    EXPECT_TRUE(first == second);
    // 1.0.0-beta has the same numbers as 1.0.0 with a prerelease tag, and that alone makes the
    // messages unequal.
    second.setVersion(MessageVersion("1.0.0-beta"));
    EXPECT_FALSE(first == second);

    // Different classes are never equal, even with the same carried version.
    LoadMessage load;
    load.setVersion(MessageVersion("1.0.0"));
    // The cast routes the comparison through GenericMessage's operator, which can take two
    // different classes.
    EXPECT_FALSE(static_cast<const GenericMessage&>(first) == load);
}

TEST(MessageBases, DeletingThroughAnyBaseDestroysTheWholeObject) {
    std::unique_ptr<IVersioned> throughVersioned = std::make_unique<ControlMessage>();
    // Deleting through IVersioned and IDomainType must still reach ControlMessage's destructor for
    // its string to be freed.
    throughVersioned.reset();
    std::unique_ptr<IDomainType> throughDomainType = std::make_unique<ControlMessage>();
    throughDomainType.reset();
    std::unique_ptr<GenericMessage> throughGeneric = std::make_unique<ControlMessage>();
    // This one is destroyed at scope end, after it shows that the base pointer still reports the
    // class's own type.
    EXPECT_EQ(throughGeneric->getMessageType(), MessageType::ModuleControlSignal);
}

TEST(MessageBases, ClassVersionsAreTheSharedConstants) {
    // Compares addresses, so each class version must map to the single shared constant rather than
    // to a copy.
    EXPECT_EQ(&toMessageVersion(ClassVersion::V1_0_0), &messageVersion1_0_0());
    EXPECT_EQ(&toMessageVersion(ClassVersion::V1_1_0), &messageVersion1_1_0());
}

// ---- Framed messages ----------------------------------------------------------------------------------

// A framed message over a buffer of its own; the real one comes with serialization.
class BufferMessage : public IMessage {
public:
    // headerSize splits the buffer: the first headerSize bytes are the header and the rest are the
    // payload.
    BufferMessage(PackageDeclaration header, std::vector<unsigned char> bytes, std::size_t headerSize)
        : header(std::move(header)), bytes(std::move(bytes)), headerSize(headerSize) {}

    const PackageDeclaration& getPackageDeclaration() const override { return header; }
    Qelt::Utils::DataView<unsigned char> getMessageData() const override { return whole(); }
    Qelt::Utils::DataView<unsigned char> getHeaderData() const override { return whole().first(headerSize); }
    Qelt::Utils::DataView<unsigned char> getPayloadData() const override {
        // With 5 bytes and headerSize 3, the payload is the last 2 bytes, starting at the value 4.
        return whole().last(bytes.size() - headerSize);
    }

private:
    Qelt::Utils::DataView<unsigned char> whole() const {
        // The view takes a non-const pointer, so const is cast away; the tests only read through
        // it.
        return {const_cast<unsigned char*>(bytes.data()), bytes.size()};
    }

    PackageDeclaration header;
    std::vector<unsigned char> bytes;
    std::size_t headerSize;
};

TEST(IMessage, TypeComesFromTheDecodedHeader) {
    const std::shared_ptr<const IMessage> framed = std::make_shared<BufferMessage>(
        PackageDeclaration(MessageType::ModuleControlSignal, "1.0.0", 2, "sender", ""),
        std::vector<unsigned char>{1, 2, 3, 4, 5}, 3);
    EXPECT_EQ(getMessageType(*framed), MessageType::ModuleControlSignal);
    EXPECT_TRUE(isType<ControlMessage>(*framed));
    EXPECT_FALSE(isType<LoadMessage>(*framed));
    EXPECT_EQ(framed->getHeaderData().size(), 3u);
    EXPECT_EQ(framed->getPayloadData().size(), 2u);
    EXPECT_EQ(framed->getPayloadData().data()[0], 4);
}

TEST(IMessage, UnknownNumbersPassUnchecked) {
    // 0xFFFFFFFF matches no named type, yet it passes through toMessageType and back unchanged and
    // matches no class.
    const BufferMessage framed(PackageDeclaration(toMessageType(0xFFFFFFFF), "", 0, "", ""), {1}, 1);
    EXPECT_EQ(toUnderlying(getMessageType(framed)), 0xFFFFFFFFu);
    EXPECT_FALSE(isType<ControlMessage>(framed));
}

}  // namespace
