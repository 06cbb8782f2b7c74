#include "abi/serialization/ProtobufInboundMessageFactory.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The body parsed and converted into the object.
template <typename T>
void convertBody(DataView payload, T& object) {
    ProtoScratch scratch;
    fromProto(parseProto<ProtoOf<T>>(payload, scratch), object);
}

void assignBytes(DataView from, std::vector<std::uint8_t>& to) {
    to.assign(from.data(), from.data() + from.size());
}

// The bodies with a large bytes field: its bytes are copied once, from the frame into the object's list,
// rather than into the parsed body first. The conversion meets the field empty; the last occurrence,
// which the plain parse keeps, is then put in.
template <typename T, typename Body, typename Bytes>
void convertBodyWithBytes(DataView payload, T& object, int fieldNumber, Bytes T::*bytes) {
    ProtoScratch scratch;
    Body& body = scratch.create<Body>();
    DataView last;
    auto keepLast = [&last](DataView occurrence) {
        last = occurrence;
        return true;
    };
    const bool setAside = parseBodyAside(payload, fieldNumber, body, keepLast);
    fromProto(body, object);
    if (setAside) {
        assignBytes(last, object.*bytes);
    }
}

void convertBody(DataView payload, CameraImage& object) {
    convertBodyWithBytes<CameraImage, proto_CameraImage>(
        payload, object, proto_CameraImage::kImageDataFieldNumber, &CameraImage::imageData);
}

void convertBody(DataView payload, Audio& object) {
    convertBodyWithBytes<Audio, proto_Audio>(payload, object, proto_Audio::kBufferFieldNumber,
                                             &Audio::buffer);
}

// Each element's buffer likewise; an element is parsed one level down, as the plain parse does it.
void convertBody(DataView payload, AudioFrame& object) {
    ProtoScratch scratch;
    auto& body = scratch.create<proto_AudioFrame>();
    struct Buffer {
        bool setAside = false;
        DataView bytes;
    };
    std::vector<Buffer> buffers;
    auto parseElement = [&body, &buffers](DataView element) {
        Buffer& buffer = buffers.emplace_back();
        auto keepLast = [&buffer](DataView occurrence) {
            buffer.bytes = occurrence;
            return true;
        };
        const AsideParse result =
            parseProtoAside(element, proto_Audio::kBufferFieldNumber, *body.add_data(), 1, keepLast);
        buffer.setAside = result == AsideParse::handedOver;
        return result != AsideParse::refused;
    };
    const bool setAside = parseBodyAside(payload, proto_AudioFrame::kDataFieldNumber, body, parseElement);
    fromProto(body, object);
    for (std::size_t index = 0; setAside && index < buffers.size(); ++index) {
        if (buffers[index].setAside) {
            assignBytes(buffers[index].bytes, object.data[index].buffer);
        }
    }
}

template <typename T>
std::unique_ptr<T> deserialize(const IMessage& message) {
    if (!isType<T>(message)) {
        throw SerializationError("Cannot deserialize a " + getMessageTypeName(message) + " to a " +
                                 getMessageTypeName<T>());
    }
    auto object = std::make_unique<T>();
    convertBody(message.getPayloadData(), *object);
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
