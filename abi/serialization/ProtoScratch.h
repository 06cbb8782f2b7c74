#pragma once

#include <cstddef>

#include <google/protobuf/arena.h>

namespace Qelt::Senvara::Abi {

// Scratch room for the protocol-buffer messages of one frame, on the way in or out. Their sub-messages
// and text objects are carved from a block on the caller's stack rather than allocated one by one (most
// frames fit in it; a larger one takes more blocks from the heap), and all of it goes when the scope ends.
class ProtoScratch {
public:
    ProtoScratch() : arena_(options(block_)) {}
    ProtoScratch(const ProtoScratch&) = delete;
    ProtoScratch& operator=(const ProtoScratch&) = delete;

    // A new, empty message living as long as this scratch.
    template <typename ProtoT>
    ProtoT& create() {
        return *google::protobuf::Arena::CreateMessage<ProtoT>(&arena_);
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
