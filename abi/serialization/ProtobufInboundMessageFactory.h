#pragma once

#include <memory>
#include <string>

#include "abi/serialization/Converters.h"
#include "abi/serialization/IInboundMessageFactory.h"
#include "abi/serialization/ProtoParsing.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

// Decodes with protocol buffers. Holds no state: any number of threads may convert at once.
class ProtobufInboundMessageFactory final : public IInboundMessageFactory {
public:
    std::unique_ptr<const IMessage> createSerializedMessage(
        std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message) override;

#define SENVARA_DECLARE_TO_OPERATION(Class) \
    std::unique_ptr<Class> to##Class(const IMessage& message) override;
    SENVARA_MESSAGE_CLASSES(SENVARA_DECLARE_TO_OPERATION)
#undef SENVARA_DECLARE_TO_OPERATION

    // Checks the type first, so a frame of another type costs no parse; then parses the body, builds
    // the object and stamps it with what only the header carries. Logs nothing; the frame is only read.
    template <typename T>
    static std::unique_ptr<T> deserialize(const IMessage& message) {
        if (!isType<T>(message)) {
            throw SerializationError("Cannot deserialize a " + getMessageTypeName(message) + " to a " +
                                     getMessageTypeName<T>());
        }
        const auto body = parseProto<ProtoOf<T>>(message.getPayloadData());
        auto object = std::make_unique<T>();
        fromProto(body, *object);
        applyPackageDeclaration(message.getPackageDeclaration(), *object);
        return object;
    }

private:
    // Sensor data takes the header's sensor identity (a frame on itself only), then every class the
    // header's version (a frame on each of its samples too). A bad version text throws
    // std::invalid_argument after the identity was set; the object is then discarded.
    template <typename T>
    static void applyPackageDeclaration(const PackageDeclaration& declaration, T& object) {
        if constexpr (isSensorData<T>) {
            object.sensorInfo = declaration.getSensorInfo();
        }
        object.setVersion(MessageVersion(declaration.getMessageVersion()));
    }
};

}  // namespace Qelt::Senvara::Abi
