#pragma once

#include <cstddef>

#include <google/protobuf/arena.h>
#include <google/protobuf/message_lite.h>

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

// Scratch room for the messages a received frame is parsed into. Their sub-messages and text objects
// are carved from a block on the caller's stack rather than allocated one by one (most frames fit in
// it; a larger one takes more blocks from the heap), and all of it goes when the scope ends.
class ParseScratch {
public:
    ParseScratch() : arena_(options(block_)) {}
    ParseScratch(const ParseScratch&) = delete;
    ParseScratch& operator=(const ParseScratch&) = delete;

    // A new, empty message living as long as this scratch.
    template <typename ProtoT>
    ProtoT& create() {
        return *google::protobuf::Arena::CreateMessage<ProtoT>(&arena_);
    }

    // A new message of the scratch, parsed from the whole view as parseProto does it.
    template <typename ProtoT>
    ProtoT& parse(DataView view) {
        ProtoT& message = create<ProtoT>();
        parseProtoInto(view, message);
        return message;
    }

private:
    static constexpr std::size_t blockSize = 2048;

    static google::protobuf::ArenaOptions options(char* block) {
        google::protobuf::ArenaOptions options;
        options.initial_block = block;
        options.initial_block_size = blockSize;
        return options;
    }

    alignas(std::max_align_t) char block_[blockSize];
    google::protobuf::Arena arena_;
};

}  // namespace Qelt::Senvara::Abi
