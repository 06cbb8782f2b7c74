#include "abi/serialization/ProtobufInboundMessageFactory.h"

#include <string>
#include <utility>

#include "abi/messages/MessageClassList.h"
#include "abi/serialization/Converters.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "abi/serialization/ProtoParsing.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {
namespace {

// Sensor data takes the header's sensor identity (a frame on itself only), then every class the
// header's version (a frame on each of its samples too). A bad version text throws
// std::invalid_argument after the identity was set; the object is then discarded.
template <typename T>
void applyPackageDeclaration(const PackageDeclaration& declaration, T& object) {
    if constexpr (isSensorData<T>) {
        object.sensorInfo = declaration.getSensorInfo();
    }
    // A new object carries its class version, which is what nearly every header names: that text
    // passed the version checks already, so only another text is checked (and refused) again.
    const std::string text = declaration.getMessageVersion();
    const MessageVersion carried = object.getVersion();
    object.setVersion(carried.toString() == text ? carried : MessageVersion(text));
}

template <typename T>
std::unique_ptr<T> deserialize(const IMessage& message) {
    if (!isType<T>(message)) {
        throw SerializationError("Cannot deserialize a " + getMessageTypeName(message) + " to a " +
                                 getMessageTypeName<T>());
    }
    ParseScratch scratch;
    const auto& body = scratch.parse<ProtoOf<T>>(message.getPayloadData());
    auto object = std::make_unique<T>();
    fromProto(body, *object);
    applyPackageDeclaration(message.getPackageDeclaration(), *object);
    return object;
}

}  // namespace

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
