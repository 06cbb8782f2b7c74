#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/abi/serialization/fuzz/InboundCheck.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every seed is a valid frame of some class: the fuzzer starts from real messages.
TEST(FuzzCorpus, EverySeedConverts) {
    std::size_t seeds = 0;
    for (const auto& entry : fs::directory_iterator(SENVARA_FUZZ_CORPUS)) {
        const auto bytes = contentsOf(entry.path());
        EXPECT_TRUE(Qelt::Testing::convertReceivedFrame(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 32u);
}

// Inputs the fuzzer found hard in the past, or that touch the frame checks: refused cleanly, that is
// without an exception escaping and without becoming a message of any class.
TEST(FuzzCorpus, MalformedFramesAreRefusedCleanly) {
    for (const std::string& bytes :
         {std::string("\x01", 1), std::string("\x00\x00\x00\x00", 4), std::string("\xFF\xFF\xFF\x7F\x00", 5),
          std::string("\x02\x00\x00\x00\x08\x03\x0a", 7),
          std::string("\x04\x00\x00\x00\x08\x03\x3a\x01", 8)}) {
        bool converted = true;
        EXPECT_NO_THROW(converted = Qelt::Testing::convertReceivedFrame(
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << testing::PrintToString(bytes);
        EXPECT_FALSE(converted) << testing::PrintToString(bytes);
    }
}

}  // namespace
