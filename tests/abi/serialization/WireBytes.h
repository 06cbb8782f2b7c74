#pragma once

#include <cstdint>
#include <string>

// Protocol-buffer wire bytes written by hand, for bodies and headers no writer would make.
namespace Qelt::Testing {

inline std::string varint(std::uint64_t value) {
    std::string bytes;
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    return bytes + static_cast<char>(value);
}

inline std::string tag(std::uint32_t field, int wireType) {
    return varint((std::uint64_t{field} << 3) | static_cast<std::uint64_t>(wireType));
}

inline std::string bytesField(std::uint32_t field, const std::string& bytes) {
    return tag(field, 2) + varint(bytes.size()) + bytes;
}

inline std::string varintField(std::uint32_t field, std::uint64_t value) {
    return tag(field, 0) + varint(value);
}

}  // namespace Qelt::Testing
