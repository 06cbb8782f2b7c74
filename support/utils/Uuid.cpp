/*
 * Makes random version-4 UUIDs and parses textual ones, keeping the 16 bytes and their lowercase
 * text side by side. Parsing and formatting map between bytes and text through one position
 * function, so a mixed-case text comes back lowercase. createUuid wraps both kinds in shared
 * pointers and checks the text first, so bad input raises std::invalid_argument rather than the
 * constructor's error.
 */
#include "support/utils/Uuid.h"

#include <stdexcept>

#include "support/platform/Random.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Utils {
namespace {

constexpr const char* generateFailure = "Failed to generate UUID";
constexpr const char* hexDigits = "0123456789abcdef";

// Positions of the bytes' first digits in the text; a "-" follows bytes 3, 5, 7 and 9.
constexpr std::size_t textPosition(std::size_t byte) {
    // Each byte takes two digits plus one for each dash before it: byte 4 starts at 8+1=9, and
    // byte 10 at 20+4=24.
    return byte * 2 + (byte >= 4) + (byte >= 6) + (byte >= 8) + (byte >= 10);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;  // the text passed the UUID check, so nothing else is left
}

std::string format(const std::array<std::uint8_t, 16>& value) {
    // Starting from all dashes means the four separator slots, which the digit loop never writes,
    // keep their '-'.
    std::string text(36, '-');
    for (std::size_t byte = 0; byte < value.size(); ++byte) {
        text[textPosition(byte)] = hexDigits[value[byte] >> 4];
        text[textPosition(byte) + 1] = hexDigits[value[byte] & 0x0F];
    }
    return text;
}

}  // namespace

WinUuid::WinUuid() {
    if (!Platform::fillWithRandomBytes(value_.data(), value_.size())) {
        throw std::runtime_error(generateFailure);
    }
    value_[6] = static_cast<std::uint8_t>((value_[6] & 0x0F) | 0x40);  // version 4: random
    value_[8] = static_cast<std::uint8_t>((value_[8] & 0x3F) | 0x80);  // the standard variant
    text_ = format(value_);
}

WinUuid::WinUuid(const std::string& text) {
    if (!Senvara::Abi::isValidUuid(text)) {
        throw std::runtime_error(generateFailure);
    }
    for (std::size_t byte = 0; byte < value_.size(); ++byte) {
        value_[byte] = static_cast<std::uint8_t>(hexValue(text[textPosition(byte)]) << 4 |
                                                 hexValue(text[textPosition(byte) + 1]));
    }
    text_ = format(value_);
}

std::string WinUuid::toString() const {
    return text_;
}

std::shared_ptr<IUuid> createUuid() {
    return std::make_shared<WinUuid>();
}

std::shared_ptr<IUuid> createUuid(std::string text) {
    if (!Senvara::Abi::isValidUuid(text)) {
        throw std::invalid_argument(text + " is not a valid Uuid");
    }
    return std::make_shared<WinUuid>(text);
}

}  // namespace Qelt::Utils
