#include "abi/serialization/FrameWriter.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/common.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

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

bool hasValidText(const Message& message, int depth);

bool hasValidText(const Message& message, const FieldDescriptor& field, int index, int depth) {
    const Reflection& reflection = *message.GetReflection();
    std::string scratch;
    if (field.type() == FieldDescriptor::TYPE_STRING) {
        return isUtf8(field.is_repeated()
                          ? reflection.GetRepeatedStringReference(message, &field, index, &scratch)
                          : reflection.GetStringReference(message, &field, &scratch));
    }
    return hasValidText(field.is_repeated() ? reflection.GetRepeatedMessage(message, &field, index)
                                            : reflection.GetMessage(message, &field),
                        depth + 1);
}

// The library only logs a text field that is not UTF-8 and writes it anyway; the peer's parser then
// refuses the whole frame. Checked with the library's own test, so what passes here parses there.
// Sub-messages whose type holds no text (samples of most sensor frames) are not visited.
bool hasValidText(const Message& message, int depth) {
    if (depth > maxNesting) {
        return false;
    }
    const Reflection& reflection = *message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    reflection.ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        const bool isText = field->type() == FieldDescriptor::TYPE_STRING;
        if (!isText &&
            (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || !mayHoldText(*field->message_type()))) {
            continue;
        }
        const int count = field->is_repeated() ? reflection.FieldSize(message, field) : 1;
        for (int index = 0; index < count; ++index) {
            if (!hasValidText(message, *field, index, depth)) {
                return false;
            }
        }
    }
    return true;
}

// The library refuses more than INT_MAX bytes; checked before anything is allocated.
void checkFrameable(const Message& message, std::size_t size, const char* error) {
    if (size > static_cast<std::size_t>(INT_MAX) || !hasValidText(message, 0)) {
        throw SerializationError(error);
    }
}

void serializeInto(const Message& message, std::uint8_t* target, std::size_t size, const char* error) {
    google::protobuf::io::ArrayOutputStream stream(target, static_cast<int>(size));
    if (!message.SerializeToZeroCopyStream(&stream)) {
        throw SerializationError(error);
    }
}

}  // namespace

std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeProtoMessage(
    const IProtoMessage& message) {
    static constexpr const char* headerError = "Faied to serialize header";
    static constexpr const char* bodyError = "Faied to serialize body";

    const proto_PackageDeclaration& header = message.getPackageDeclaration();
    const Message& body = message.getBody();
    const std::size_t headerSize = header.ByteSizeLong();
    const std::size_t bodySize = body.ByteSizeLong();
    checkFrameable(header, headerSize, headerError);
    checkFrameable(body, bodySize, bodyError);

    const std::size_t totalSize = lengthFieldSize + headerSize + bodySize;
    // Left uninitialised: every byte is written below.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[totalSize]);
    MessagingSystem::RawMessageUtilities::writeInt32(buffer.get(), static_cast<std::int32_t>(headerSize));
    serializeInto(header, buffer.get() + lengthFieldSize, headerSize, headerError);
    serializeInto(body, buffer.get() + lengthFieldSize + headerSize, bodySize, bodyError);
    return std::make_unique<MessagingSystem::ByteIndexedRawMessage>(std::move(buffer), totalSize);
}

}  // namespace Qelt::Senvara::Abi
