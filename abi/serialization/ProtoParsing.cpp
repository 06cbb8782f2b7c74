#include "abi/serialization/ProtoParsing.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/parse_context.h>

#include <climits>
#include <cstdint>
#include <string>

#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

namespace {

SerializationError parseError(DataView view) {
    return SerializationError("Unable to parse proto messagefrom buffer with max length " +
                              std::to_string(view.size()) + ".");
}

// The parser refuses a length above this (it keeps a few bytes of slop behind every read).
constexpr std::uint64_t maxLength = INT_MAX - 16;

// A varint of at most maxBytes bytes, bits beyond 64 dropped as the parser drops them.
bool readVarint(const unsigned char*& at, const unsigned char* end, int maxBytes, std::uint64_t& value) {
    value = 0;
    for (int index = 0; index < maxBytes && at < end; ++index) {
        const unsigned char byte = *at++;
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * index);
        if (byte < 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool readWireField(const unsigned char* at, const unsigned char* end, WireField& field) {
    std::uint64_t tag = 0;
    if (!readVarint(at, end, 5, tag) || tag > UINT32_MAX) {
        return false;
    }
    field.number = tag >> 3;
    field.wireType = static_cast<int>(tag & 7);
    if (field.number == 0) {
        return false;
    }
    switch (field.wireType) {
        case 0:
            if (!readVarint(at, end, 10, field.varint)) {
                return false;
            }
            break;
        case 1:
        case 5: {
            const std::ptrdiff_t width = field.wireType == 1 ? 8 : 4;
            if (end - at < width) {
                return false;
            }
            at += width;
            break;
        }
        case lengthDelimited: {
            std::uint64_t length = 0;
            if (!readVarint(at, end, 5, length) || length > maxLength ||
                length > static_cast<std::uint64_t>(end - at)) {
                return false;
            }
            field.value = at;
            at += length;
            break;
        }
        default:
            return false;
    }
    field.end = at;
    return true;
}

namespace {

// Whole fields parsed into message as the parser parses the fields of a message nested depth deep.
bool parseFields(const unsigned char* begin, const unsigned char* end, google::protobuf::MessageLite& message,
                 int depth) {
    const char* at = nullptr;
    google::protobuf::internal::ParseContext context(
        google::protobuf::io::CodedInputStream::GetDefaultRecursionLimit() - depth, false, &at,
        google::protobuf::StringPiece(reinterpret_cast<const char*>(begin),
                                      static_cast<std::size_t>(end - begin)));
    at = message._InternalParse(at, &context);
    return at != nullptr && context.EndedAtLimit();
}

}  // namespace

void refuseParse(DataView view) {
    throw parseError(view);
}

void parseProtoInto(DataView view, google::protobuf::MessageLite& message) {
    // The parser takes an int size: a larger view would be read as cut short or empty and parse as a
    // partial or default message, so it is refused first. Parsed from the flat array, not through a
    // stream over it: the stream's buffer handling cost about a tenth of a small frame.
    if (view.size() > static_cast<std::size_t>(INT_MAX)) {
        throw parseError(view);
    }
    if (!message.ParseFromArray(view.data(), static_cast<int>(view.size()))) {
        throw parseError(view);
    }
}

AsideParse parseProtoAside(DataView view, int fieldNumber, google::protobuf::MessageLite& message, int depth,
                           AsideSink sink, void* context) {
    if (view.size() > static_cast<std::size_t>(INT_MAX)) {
        return AsideParse::refused;
    }
    const unsigned char* const begin = view.data();
    const unsigned char* const end = begin + view.size();
    WireField field;
    // The framing is checked whole before anything is stored, so a body the walk cannot take is parsed
    // plainly from a clean start.
    for (const unsigned char* at = begin; at < end; at = field.end) {
        if (!readWireField(at, end, field)) {
            return parseFields(begin, end, message, depth) ? AsideParse::inMessage : AsideParse::refused;
        }
    }
    const unsigned char* run = begin;
    for (const unsigned char* at = begin; at < end; at = field.end) {
        readWireField(at, end, field);
        if (field.number != static_cast<std::uint64_t>(fieldNumber) || field.wireType != lengthDelimited) {
            continue;
        }
        if ((run < at && !parseFields(run, at, message, depth)) ||
            !sink(context, DataView(const_cast<unsigned char*>(field.value),
                                    static_cast<std::size_t>(field.end - field.value)))) {
            return AsideParse::refused;
        }
        run = field.end;
    }
    if (run < end && !parseFields(run, end, message, depth)) {
        return AsideParse::refused;
    }
    return AsideParse::handedOver;
}

}  // namespace Qelt::Senvara::Abi
