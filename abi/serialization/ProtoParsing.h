#pragma once

#include <cstdint>

#include <google/protobuf/message_lite.h>

#include "abi/serialization/ProtoScratch.h"
#include "messaging/frames/RawMessageUtilities.h"

namespace Qelt::Senvara::Abi {

using MessagingSystem::DataView;

// Fills message from the whole view; throws SerializationError when the bytes are not a valid
// encoding of it (including a text field that is not UTF-8) or the view is too large to parse.
void parseProtoInto(DataView view, google::protobuf::MessageLite& message);

// Throws the SerializationError of a body that does not parse.
[[noreturn]] void refuseParse(DataView view);

// The one place where received bytes become protocol-buffer messages: a frame header or a body.
template <typename ProtoT>
ProtoT parseProto(DataView view) {
    ProtoT message;
    parseProtoInto(view, message);
    return message;
}

// One field of a message's wire bytes.
struct WireField {
    std::uint64_t number = 0;
    int wireType = 0;
    std::uint64_t varint = 0;              // the value of a varint field, bits beyond 64 dropped
    const unsigned char* value = nullptr;  // a length-delimited field's bytes, after the length
    const unsigned char* end = nullptr;    // where the field ends
};

constexpr int varintWireType = 0;
constexpr int lengthDelimited = 2;

// The field starting at `at`, framed as the parser frames it. False for whatever is left to the parser
// itself: a tag beyond 32 bits, field number 0, groups and unknown wire types, a value cut short or a
// length the parser would refuse.
bool readWireField(const unsigned char* at, const unsigned char* end, WireField& field);

// How a body parsed with one length-delimited field set aside came out.
enum class AsideParse {
    handedOver,  // every top-level occurrence of the field went to the sink, none into the message
    inMessage,   // parsed plainly (framing the walk leaves to the parser): the field is in the message
    refused      // the plain parse would refuse the bytes too
};

// Receives the bytes of one occurrence of the field set aside; false refuses the body.
using AsideSink = bool (*)(void* context, DataView bytes);

// Parses view into message as the plain parse of a message nested depth levels deep does, except that
// each top-level occurrence of the length-delimited field fieldNumber is handed to sink, in order,
// rather than stored: its bytes can then be copied once, straight from the frame to where they are
// kept. The other fields are merged into message as they come. Refuses exactly what the plain parse
// refuses; on refusal message and sink may have received part of the body.
AsideParse parseProtoAside(DataView view, int fieldNumber, google::protobuf::MessageLite& message, int depth,
                           AsideSink sink, void* context);

// The same with a callable aside(bytes) as the sink.
template <typename Aside>
AsideParse parseProtoAside(DataView view, int fieldNumber, google::protobuf::MessageLite& message, int depth,
                           Aside& aside) {
    return parseProtoAside(
        view, fieldNumber, message, depth,
        [](void* context, DataView bytes) { return (*static_cast<Aside*>(context))(bytes); }, &aside);
}

// The same for a whole body, with the error of parseProtoInto for a body it refuses. Returns whether the
// field went to aside.
template <typename Aside>
bool parseBodyAside(DataView view, int fieldNumber, google::protobuf::MessageLite& message, Aside& aside) {
    const AsideParse result = parseProtoAside(view, fieldNumber, message, 0, aside);
    if (result == AsideParse::refused) {
        refuseParse(view);
    }
    return result == AsideParse::handedOver;
}

// A new message of the scratch, parsed from the whole view as parseProto does it.
template <typename ProtoT>
ProtoT& parseProto(DataView view, ProtoScratch& scratch) {
    ProtoT& message = scratch.create<ProtoT>();
    parseProtoInto(view, message);
    return message;
}

}  // namespace Qelt::Senvara::Abi
