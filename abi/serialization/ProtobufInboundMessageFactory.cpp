#include "abi/serialization/ProtobufInboundMessageFactory.h"

#include <utility>

#include "abi/serialization/InboundMessageFacade.h"

namespace Qelt::Senvara::Abi {

std::unique_ptr<const IMessage> ProtobufInboundMessageFactory::createSerializedMessage(
    std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message) {
    return makeSerializedMessage(std::move(message));
}

#define SENVARA_DEFINE_TO_OPERATION(Class)                                                     \
    std::unique_ptr<Class> ProtobufInboundMessageFactory::to##Class(const IMessage& message) { \
        return deserialize<Class>(message);                                                    \
    }
SENVARA_MESSAGE_CLASSES(SENVARA_DEFINE_TO_OPERATION)
#undef SENVARA_DEFINE_TO_OPERATION

}  // namespace Qelt::Senvara::Abi
