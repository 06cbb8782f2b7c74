/*
 * Defines every serialize overload at once. SENVARA_MESSAGE_CLASSES applies the macro to each
 * listed class, and each generated body forwards to buildSerializedMessage with that class as T.
 */
#include "abi/serialization/ProtobufOutboundMessageFactory.h"

#include "abi/messages/MessageClassList.h"

namespace Qelt::Senvara::Abi {

#define SENVARA_DEFINE_SERIALIZE(Class)                                                    \
    std::unique_ptr<const IMessage> ProtobufOutboundMessageFactory::serialize(             \
        const Class& message, const std::string& sender, const std::string& destination) { \
        return buildSerializedMessage(message, sender, destination);                       \
    }
SENVARA_MESSAGE_CLASSES(SENVARA_DEFINE_SERIALIZE)
#undef SENVARA_DEFINE_SERIALIZE

}  // namespace Qelt::Senvara::Abi
