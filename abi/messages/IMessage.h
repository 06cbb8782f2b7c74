#pragma once

#include "abi/messages/MessageTypes.h"
#include "abi/messages/PackageDeclaration.h"
#include "support/utils/DataView.h"

namespace Qelt::Senvara::Abi {

// A message in framed form: its decoded header and views of the frame's bytes, valid as long as the
// object lives. Built ones travel as std::unique_ptr<const IMessage>, received ones as shared_ptr.
class IMessage {
public:
    IMessage() = default;
    IMessage(const IMessage&) = delete;
    IMessage& operator=(const IMessage&) = delete;
    virtual ~IMessage() = default;

    virtual const PackageDeclaration& getPackageDeclaration() const = 0;
    virtual Qelt::Utils::DataView<unsigned char> getMessageData() const = 0;
    virtual Qelt::Utils::DataView<unsigned char> getHeaderData() const = 0;
    virtual Qelt::Utils::DataView<unsigned char> getPayloadData() const = 0;
};

// The type number in the frame's header, unchecked.
inline MessageType getMessageType(const IMessage& message) {
    return message.getPackageDeclaration().getMessageType();
}

template <typename T>
bool isType(const IMessage& message) {
    return isType<T>(getMessageType(message));
}

}  // namespace Qelt::Senvara::Abi
