#pragma once

#include <memory>

#include "abi/messages/IMessage.h"
#include "abi/messages/PackageDeclaration.h"
#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// A framed message: the decoded header record and the frame it came from or was written into. Built
// once, complete, and never changed, so it may be read by several threads at once.
class SerializedMessage final : public IMessage {
public:
    // Takes both over, then throws std::invalid_argument (after an ERROR line) when either is null.
    SerializedMessage(std::unique_ptr<const PackageDeclaration> declaration,
                      std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message);
    // The same with the record moved in; throws std::invalid_argument (after an ERROR line) when the
    // frame is null.
    SerializedMessage(PackageDeclaration declaration,
                      std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message);

    const PackageDeclaration& getPackageDeclaration() const override { return packageDeclaration_; }
    MessagingSystem::DataView getMessageData() const override { return rawMessage_->getMessage(); }
    MessagingSystem::DataView getHeaderData() const override { return rawMessage_->getHeader(); }
    MessagingSystem::DataView getPayloadData() const override { return rawMessage_->getPayload(); }

private:
    // Held in place: one allocation less for every frame received or sent.
    const PackageDeclaration packageDeclaration_;
    // Declared last, so the frame goes first.
    std::unique_ptr<const MessagingSystem::IIndexedRawMessage> rawMessage_;
};

}  // namespace Qelt::Senvara::Abi
