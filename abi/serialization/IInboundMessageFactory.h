#pragma once

#include <memory>
#include <string>

#include "abi/messages/IMessage.h"
#include "abi/messages/MessageClassList.h"
#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// The inbound interface keeps its own slot order, which differs from the class list at the start:
// these classes come first, in this order, then every other class in the order of the class list.
// A new class thus needs only its line in the class list.
#define SENVARA_INBOUND_FIRST_SLOTS(X) \
    X(TestPackage)                     \
    X(HeartRate)                       \
    X(CognitiveLoadInputFeature)       \
    X(CognitiveLoad)                   \
    X(SessionControlSignal)            \
    X(ModuleControlSignal)             \
    X(EyeTracking)                     \
    X(EyeTrackingFrame)                \
    X(ByteMessage)                     \
    X(PPG)                             \
    X(PPGFrame)

// One marker per first slot, so that SENVARA_UNLESS_FIRST_SLOT can skip them. A class marked here but
// missing above, or the reverse, is declared zero times or twice, and the factory does not compile.
#define SENVARA_FIRST_SLOT_TestPackage ,
#define SENVARA_FIRST_SLOT_HeartRate ,
#define SENVARA_FIRST_SLOT_CognitiveLoadInputFeature ,
#define SENVARA_FIRST_SLOT_CognitiveLoad ,
#define SENVARA_FIRST_SLOT_SessionControlSignal ,
#define SENVARA_FIRST_SLOT_ModuleControlSignal ,
#define SENVARA_FIRST_SLOT_EyeTracking ,
#define SENVARA_FIRST_SLOT_EyeTrackingFrame ,
#define SENVARA_FIRST_SLOT_ByteMessage ,
#define SENVARA_FIRST_SLOT_PPG ,
#define SENVARA_FIRST_SLOT_PPGFrame ,
#define SENVARA_PICK_SECOND(...) SENVARA_PICK_SECOND_(__VA_ARGS__)
#define SENVARA_PICK_SECOND_(first, second, ...) second
#define SENVARA_SKIP_SLOT(Class)
// Expands to X(Class), or to nothing when Class is one of the first slots.
#define SENVARA_UNLESS_FIRST_SLOT(X, Class) \
    SENVARA_PICK_SECOND(SENVARA_FIRST_SLOT_##Class SENVARA_SKIP_SLOT, X, )(Class)

// The frame form of the type name: the name of the type in the frame's header, or "unknownType_"
// followed by its number when the type has no name.
inline std::string getMessageTypeName(const IMessage& message) {
    const MessageType type = getMessageType(message);
    const auto found = messageTypeNames.find(type);
    if (found != messageTypeNames.end()) {
        return found->second;
    }
    return "unknownType_" + std::to_string(toUnderlying(type));
}

// Turns a framed message into an object of the class its caller asks for, after checking that the
// frame's header announces exactly that class. One operation per message class.
class IInboundMessageFactory {
public:
    virtual ~IInboundMessageFactory() = default;

    // Decodes a raw frame's header; the frame is consumed in every case.
    virtual std::unique_ptr<const IMessage> createSerializedMessage(
        std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message) = 0;

#define SENVARA_DECLARE_TO_OPERATION(Class) \
    virtual std::unique_ptr<Class> to##Class(const IMessage& message) = 0;
#define SENVARA_DECLARE_REMAINING_TO_OPERATION(Class) \
    SENVARA_UNLESS_FIRST_SLOT(SENVARA_DECLARE_TO_OPERATION, Class)
    SENVARA_INBOUND_FIRST_SLOTS(SENVARA_DECLARE_TO_OPERATION)
    SENVARA_MESSAGE_CLASSES(SENVARA_DECLARE_REMAINING_TO_OPERATION)
#undef SENVARA_DECLARE_REMAINING_TO_OPERATION
#undef SENVARA_DECLARE_TO_OPERATION

    // The typed operation for T.
    template <typename T>
    std::unique_ptr<T> convert(const IMessage& message) {
        return convertTo(message, static_cast<T*>(nullptr));
    }

private:
#define SENVARA_DEFINE_CONVERT_TO(Class)                                \
    std::unique_ptr<Class> convertTo(const IMessage& message, Class*) { \
        return to##Class(message);                                      \
    }
    SENVARA_MESSAGE_CLASSES(SENVARA_DEFINE_CONVERT_TO)
#undef SENVARA_DEFINE_CONVERT_TO
};

}  // namespace Qelt::Senvara::Abi
