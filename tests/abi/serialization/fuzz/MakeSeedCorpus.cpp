// Writes one frame of every message class into the folder given, as the fuzzer's seed corpus.
// Usage: fuzz_make_seeds FOLDER
#include <fstream>
#include <iostream>
#include <string>

#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "tests/abi/serialization/SampleMessages.h"

int main(int argc, char** argv) {
    // Exactly one argument is required; any other count prints the usage and exits with 2 before a
    // frame is built.
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds FOLDER\n";
        return 2;
    }
    Qelt::Senvara::Abi::ProtobufOutboundMessageFactory factory;
    const std::string folder = argv[1];
// Each expansion serializes the class's sample message with a fixed sender and writes the whole
// message data of the frame to FOLDER/<Class>.frame in binary. The stream is a temporary, so each
// file is closed before the next class is written.
#define SENVARA_WRITE_SEED(Class)                                                                       \
    {                                                                                                   \
        const auto frame = factory.serialize(Qelt::Testing::sampleMessage<Qelt::Senvara::Abi::Class>(), \
                                             "client_0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0", "");        \
        std::ofstream(folder + "/" #Class ".frame", std::ios::binary)                                   \
            .write(reinterpret_cast<const char*>(frame->getMessageData().data()),                       \
                   static_cast<std::streamsize>(frame->getMessageData().size()));                       \
    }
    // SENVARA_MESSAGE_CLASSES expands the block once for each class it lists, so a class added
    // there gets its own seed file.
    SENVARA_MESSAGE_CLASSES(SENVARA_WRITE_SEED)
#undef SENVARA_WRITE_SEED
    return 0;
}
