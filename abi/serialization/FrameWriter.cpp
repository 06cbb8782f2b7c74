#include "abi/serialization/FrameWriter.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/common.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "abi/serialization/HeaderConversion.h"
#include "messaging/frames/ByteIndexedRawMessage.h"
#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

constexpr std::size_t lengthFieldSize = 4;
// Generous bound for the nesting of our schemas; guards the descriptor walk against recursive types.
constexpr int maxNesting = 32;

// Whether a message of this type can hold a text field, directly or in a sub-message.
bool mayHoldText(const Descriptor& type, int depth = 0) {
    if (depth > maxNesting) {
        return true;
    }
    for (int index = 0; index < type.field_count(); ++index) {
        const FieldDescriptor& field = *type.field(index);
        if (field.type() == FieldDescriptor::TYPE_STRING) {
            return true;
        }
        if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
            mayHoldText(*field.message_type(), depth + 1)) {
            return true;
        }
    }
    return false;
}

bool isUtf8(const std::string& text) {
    return google::protobuf::internal::IsStructurallyValidUTF8(text.data(), static_cast<int>(text.size()));
}

// The fields of a message type that can hold text: its text fields, and its message fields whose type
// can hold text. Sub-messages without any (the samples of most sensor frames) are never visited.
struct TextFields {
    std::vector<const FieldDescriptor*> texts;
    std::vector<const FieldDescriptor*> messages;
};

// Worked out once per type and thread, so a frame costs a lookup and no walk over its descriptor; each
// thread has its own table, so no lock is taken. Looked up by the message's C++ type, which needs no
// descriptor (asking a message for its descriptor cost a tenth of a small outbound frame).
const TextFields& textFieldsOf(const Message& message) {
    thread_local std::unordered_map<const std::type_info*, TextFields> known;
    const auto found = known.find(&typeid(message));
    if (found != known.end()) {
        return found->second;
    }
    const Descriptor& type = *message.GetDescriptor();
    TextFields fields;
    for (int index = 0; index < type.field_count(); ++index) {
        const FieldDescriptor* field = type.field(index);
        if (field->type() == FieldDescriptor::TYPE_STRING) {
            fields.texts.push_back(field);
        } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
                   mayHoldText(*field->message_type())) {
            fields.messages.push_back(field);
        }
    }
    return known.emplace(&typeid(message), std::move(fields)).first->second;
}

// The library only logs a text field that is not UTF-8 and writes it anyway; the peer's parser then
// refuses the whole frame. Checked with the library's own test, so what passes here parses there.
// A text field left unset reads as the empty text and an absent sub-message is not visited, so the
// verdict is that of the fields present.
bool hasValidText(const Message& message, int depth) {
    if (depth > maxNesting) {
        return false;
    }
    const TextFields& fields = textFieldsOf(message);
    if (fields.texts.empty() && fields.messages.empty()) {
        return true;
    }
    const Reflection& reflection = *message.GetReflection();
    std::string scratch;
    for (const FieldDescriptor* field : fields.texts) {
        if (!field->is_repeated()) {
            if (!isUtf8(reflection.GetStringReference(message, field, &scratch))) {
                return false;
            }
            continue;
        }
        for (int index = 0, count = reflection.FieldSize(message, field); index < count; ++index) {
            if (!isUtf8(reflection.GetRepeatedStringReference(message, field, index, &scratch))) {
                return false;
            }
        }
    }
    for (const FieldDescriptor* field : fields.messages) {
        if (!field->is_repeated()) {
            if (reflection.HasField(message, field) &&
                !hasValidText(reflection.GetMessage(message, field), depth + 1)) {
                return false;
            }
            continue;
        }
        for (int index = 0, count = reflection.FieldSize(message, field); index < count; ++index) {
            if (!hasValidText(reflection.GetRepeatedMessage(message, field, index), depth + 1)) {
                return false;
            }
        }
    }
    return true;
}

// How many text fields a message of this type holds, in itself and in its single sub-messages; -1 when
// it has a repeated one or nests too deep, which a fixed list of texts could not cover.
int singleTextCount(const Descriptor& type, int depth = 0) {
    if (depth > maxNesting) {
        return -1;
    }
    int count = 0;
    for (int index = 0; index < type.field_count(); ++index) {
        const FieldDescriptor& field = *type.field(index);
        const bool text = field.type() == FieldDescriptor::TYPE_STRING;
        const bool message = field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        if ((text || message) && field.is_repeated()) {
            return -1;
        }
        const int inner = message ? singleTextCount(*field.message_type(), depth + 1) : 0;
        if (inner < 0) {
            return -1;
        }
        count += (text ? 1 : 0) + inner;
    }
    return count;
}

// Every frame has a header, so its texts are read directly rather than through reflection (which cost
// about a sixth of an outbound frame). Used only while this list covers every text the header type
// holds; otherwise the general walk serves.
bool hasValidHeaderText(const proto_PackageDeclaration& header) {
    const auto& sensor = header.sensorinfo();
    const std::string* const texts[] = {&header.sender(),           &header.destination(),
                                        &header.messageversionex(), &sensor.deviceid().id(),
                                        &sensor.deviceid().subid(), &sensor.location()};
    static const bool listComplete =
        singleTextCount(*proto_PackageDeclaration::descriptor()) == static_cast<int>(std::size(texts));
    if (!listComplete) {
        return hasValidText(header, 0);
    }
    for (const std::string* text : texts) {
        if (!isUtf8(*text)) {
            return false;
        }
    }
    return true;
}

// The library refuses more than INT_MAX bytes; checked before anything is allocated, and before the
// texts are read. checkText is hasValidHeaderText or hasValidText.
template <typename Proto, typename CheckText>
void checkFrameable(const Proto& message, std::size_t size, CheckText checkText, const char* error) {
    if (size > static_cast<std::size_t>(INT_MAX) || !checkText(message)) {
        throw SerializationError(error);
    }
}

// Writes with the size that ByteSizeLong has just cached for this very message, so it is not worked
// out again; a size that does not hold is refused as a failed serialization would be.
void serializeInto(const Message& message, std::uint8_t* target, std::size_t size, const char* error) {
    const std::uint8_t* end = message.SerializeWithCachedSizesToArray(target);
    if (static_cast<std::size_t>(end - target) != size) {
        throw SerializationError(error);
    }
}

}  // namespace

std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeProtoMessage(
    const IProtoMessage& message) {
    const Message& body = message.getBody();
    return serializeSizedProtoMessage(message.getPackageDeclaration(), body, body.ByteSizeLong());
}

namespace {

constexpr const char* headerError = "Faied to serialize header";
constexpr const char* bodyError = "Faied to serialize body";

// One buffer of exactly the frame's size: the length, the header written by writeHeader, the body.
template <typename WriteHeader>
std::unique_ptr<const MessagingSystem::IIndexedRawMessage> writeFrame(std::size_t headerSize,
                                                                      WriteHeader writeHeader,
                                                                      const Message& body,
                                                                      std::size_t bodySize) {
    checkFrameable(
        body, bodySize, [](const Message& text) { return hasValidText(text, 0); }, bodyError);
    const std::size_t totalSize = lengthFieldSize + headerSize + bodySize;
    // Left uninitialised: every byte is written below.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[totalSize]);
    MessagingSystem::RawMessageUtilities::writeInt32(buffer.get(), static_cast<std::int32_t>(headerSize));
    writeHeader(buffer.get() + lengthFieldSize);
    serializeInto(body, buffer.get() + lengthFieldSize + headerSize, bodySize, bodyError);
    return std::make_unique<MessagingSystem::ByteIndexedRawMessage>(std::move(buffer), totalSize);
}

}  // namespace

std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeSizedProtoMessage(
    const proto_PackageDeclaration& header, const Message& body, std::size_t bodySize) {
    const std::size_t headerSize = header.ByteSizeLong();
    checkFrameable(header, headerSize, hasValidHeaderText, headerError);
    return writeFrame(
        headerSize, [&](std::uint8_t* target) { serializeInto(header, target, headerSize, headerError); },
        body, bodySize);
}

std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeSizedProtoMessage(
    const PackageDeclaration& header, const Message& body, std::size_t bodySize) {
    const HeaderBytes headerBytes(header);
    checkFrameable(
        headerBytes, headerBytes.size(), [](const HeaderBytes& bytes) { return bytes.hasValidText(); },
        headerError);
    return writeFrame(
        headerBytes.size(), [&](std::uint8_t* target) { headerBytes.writeTo(target); }, body, bodySize);
}

}  // namespace Qelt::Senvara::Abi
