/*
 * Maps class versions to message versions, stores the version each object carries, and compares
 * generic messages by type number and carried version only, never by content.
 */
#include "abi/messages/GenericMessage.h"

#include <string>

namespace Qelt::Senvara::Abi {

const MessageVersion& toMessageVersion(ClassVersion version) {
    return version == ClassVersion::V1_1_0 ? messageVersion1_1_0() : messageVersion1_0_0();
}

IVersioned::IVersioned(const MessageVersion& version) : version_(version) {}

// An empty text skips both version checks, so this constructor cannot throw.
IVersioned::IVersioned() : version_(std::string()) {}

MessageVersion IVersioned::getVersion() const {
    return version_;
}

void IVersioned::setVersion(const MessageVersion& version) {
    version_ = version;
}

bool GenericMessage::operator==(const GenericMessage& other) const {
    return getMessageType() == other.getMessageType() && getVersion() == other.getVersion();
}

}  // namespace Qelt::Senvara::Abi
