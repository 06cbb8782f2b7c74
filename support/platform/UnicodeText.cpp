/*
 * Converts text between UTF-8, UTF-16 and code points with strict checks. decodeUtf8 is the single
 * place where UTF-8 is checked: utf8ToUtf16 walks a text with it and fails whole at the first
 * rejection. utf16ToUtf8 checks surrogate pairing itself and writes its output through appendUtf8.
 */
#include "support/platform/UnicodeText.h"

#include <cstdint>

namespace Qelt::Utils::Platform {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool isUnicodeScalarValue(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The lead byte fixes the length, the payload bits kept and the smallest value that length may
// carry. For "é" (C3 A9) that is length 2 and bits 0x03, and the continuation gives (0x03 << 6) |
// 0x29 = 0xE9.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& index) {
    if (index >= text.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++index;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte in lead position, or a byte F8 to FF, starts no sequence.
        return std::nullopt;
    }
    // Written as a subtraction because index < size holds here, so no sum can wrap.
    if (text.size() - index < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[index + i]);
        if (!isContinuation(byte)) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 decoding to 0 below the minimum 0x80, and encoded
    // surrogates, such as ED A0 80 giving 0xD800.
    if (codePoint < minimum || !isUnicodeScalarValue(codePoint)) {
        return std::nullopt;
    }
    index += length;
    return codePoint;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // No code point needs more UTF-16 units than UTF-8 bytes, so this covers the whole result.
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const std::optional<char32_t> codePoint = decodeUtf8(text, index);
        if (!codePoint) {
            return std::nullopt;
        }
        if (*codePoint < 0x10000) {
            out += static_cast<char16_t>(*codePoint);
        } else {
            // U+1F600 gives offset 0xF600, a high unit 0xD800 + 0x3D = 0xD83D and a low unit
            // 0xDC00 + 0x200 = 0xDE00.
            const char32_t offset = *codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
    }
    return out;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        // A low surrogate reached here has no high surrogate before it.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (index + 1 == text.size() || text[index + 1] < 0xDC00 || text[index + 1] > 0xDFFF) {
                return std::nullopt;
            }
            const char16_t low = text[++index];
            // Reverses the split: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace Qelt::Utils::Platform
