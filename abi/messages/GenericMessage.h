#pragma once

#include "abi/messages/MessageTypes.h"
#include "abi/messages/MessageVersion.h"

// How a message class declares itself
// -----------------------------------
// A message class derives from MessageClass<Self, Base>, where Base is GenericMessage (the default),
// DomainData or a DataFrame instance, and declares its type number and class version once, as two
// public constants:
//
//     class ModuleControlSignal : public MessageClass<ModuleControlSignal> {
//     public:
//         static constexpr MessageType messageType = MessageType::ModuleControlSignal;
//         static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
//         ...
//     };
//
// MessageTypeTraits::typeOf<Self>() returns Self::messageType (and refuses, at compile time, a type that
// the message-type table does not mark as having a class). MessageClass implements getMessageType and
// getMessageVersion from the two constants and makes every new object carry the class version; the
// class's constructors need not mention the virtual base IVersioned, and a copy or a move carries its
// source's version. A hand-written copy constructor names IVersioned(other) beside MessageClass(other)
// (the compiler asks for it).
namespace Qelt::Senvara::Abi {

// The versions a message class can implement.
enum class ClassVersion { V1_0_0, V1_1_0 };

const MessageVersion& toMessageVersion(ClassVersion version);

// Reports the message type of a message class.
class IDomainType {
public:
    IDomainType() = default;
    IDomainType(const IDomainType&) = default;
    IDomainType& operator=(const IDomainType&) = default;
    virtual ~IDomainType() = default;

    virtual MessageType getMessageType() const = 0;
};

// Carries the version of one message object, and reports the version the library implements for the
// object's class. A virtual base, so an object holds one carried version on every path to it.
class IVersioned {
public:
    explicit IVersioned(const MessageVersion& version);
    IVersioned(const IVersioned&) = default;
    IVersioned& operator=(const IVersioned&) = default;
    virtual ~IVersioned() = default;

    virtual MessageVersion getVersion() const;
    virtual void setVersion(const MessageVersion& version);
    virtual MessageVersion getMessageVersion() const = 0;

protected:
    // For MessageClass, which stores the class version once the object's bases are built. The version
    // must not come from a virtual call here: the class's own part does not exist yet.
    IVersioned();

private:
    MessageVersion version_;
};

// The common base of every message class. Equal when of the same type and carrying equal versions.
class GenericMessage : public IDomainType, public virtual IVersioned {
public:
    GenericMessage() = default;
    GenericMessage(const GenericMessage&) = default;
    GenericMessage& operator=(const GenericMessage&) = default;
    ~GenericMessage() override = default;

    bool operator==(const GenericMessage& other) const;
};

template <typename Self, typename Base = GenericMessage>
class MessageClass : public Base {
public:
    MessageType getMessageType() const override { return MessageTypeTraits::typeOf<Self>(); }
    MessageVersion getMessageVersion() const override { return toMessageVersion(Self::classVersion); }

protected:
    // The calls name IVersioned, so a frame's override does not reach into its samples.
    MessageClass() { this->IVersioned::setVersion(toMessageVersion(Self::classVersion)); }
    // The virtual base is built by the most-derived class; the body also covers a constructor of that
    // class which leaves it out (a hand-written move, say).
    MessageClass(const MessageClass& other) : IVersioned(other), Base(other) {
        this->IVersioned::setVersion(other.IVersioned::getVersion());
    }
    MessageClass& operator=(const MessageClass&) = default;
    ~MessageClass() override = default;
};

}  // namespace Qelt::Senvara::Abi
