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

// The one place where received bytes become protocol-buffer messages: a frame header or a body.
template <typename ProtoT>
ProtoT parseProto(DataView view) {
    ProtoT message;
    parseProtoInto(view, message);
    return message;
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
