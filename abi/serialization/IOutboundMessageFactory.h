#pragma once

#include <memory>
#include <string>

#include "abi/messages/IMessage.h"
#include "abi/messages/MessageClassList.h"

namespace Qelt::Senvara::Abi {

// Turns a typed message, a sender and a destination into one framed message; one operation per
// message class, chosen by the message's static class.
class IOutboundMessageFactory {
public:
    virtual ~IOutboundMessageFactory() = default;

#define SENVARA_DECLARE_SERIALIZE(Class)                                                               \
    virtual std::unique_ptr<const IMessage> serialize(const Class& message, const std::string& sender, \
                                                      const std::string& destination) = 0;
    SENVARA_MESSAGE_CLASSES(SENVARA_DECLARE_SERIALIZE)
#undef SENVARA_DECLARE_SERIALIZE

    template <typename T>
    std::unique_ptr<const IMessage> serializeMessage(const T& message, const std::string& sender,
                                                     const std::string& destination) {
        return serialize(message, sender, destination);
    }
};

}  // namespace Qelt::Senvara::Abi
