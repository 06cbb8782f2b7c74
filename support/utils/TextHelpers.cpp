#include "support/utils/TextHelpers.h"

#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Qelt::Senvara::Utils {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isScalarValue(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

void appendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

template <bool replaceInvalid>
std::string encodeUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        auto value = static_cast<char32_t>(text[i]);
        if (!isScalarValue(value)) {
            if constexpr (!replaceInvalid) {
                throw std::range_error("wide text holds a value that is no Unicode character");
            }
            value = replacementCharacter;
        }
        appendUtf8(out, value);
    }
    return out;
}

// What the lead byte of a UTF-8 sequence says about the sequence.
struct SequenceStart {
    std::size_t continuationBytes;
    char32_t leadBits;
    char32_t smallestValue;  // anything below is an overlong form
};

std::optional<SequenceStart> startOfSequence(unsigned char lead) {
    if (lead < 0x80) {
        return SequenceStart{0, lead, 0};
    }
    if ((lead & 0xE0) == 0xC0) {
        return SequenceStart{1, lead & 0x1Fu, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return SequenceStart{2, lead & 0x0Fu, 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return SequenceStart{3, lead & 0x07u, 0x10000};
    }
    return std::nullopt;
}

// The code point of the well-formed sequence at `position`, which then moves past it; nothing when the
// sequence is malformed (position unchanged).
std::optional<char32_t> readSequence(const unsigned char* bytes, std::size_t size, std::size_t& position) {
    const std::optional<SequenceStart> start = startOfSequence(bytes[position]);
    if (!start || start->continuationBytes > size - position - 1) {
        return std::nullopt;
    }
    char32_t value = start->leadBits;
    for (std::size_t k = 1; k <= start->continuationBytes; ++k) {
        const unsigned char next = bytes[position + k];
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < start->smallestValue || !isScalarValue(value)) {
        return std::nullopt;
    }
    position += start->continuationBytes + 1;
    return value;
}

template <bool replaceInvalid>
std::wstring decodeUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const std::optional<char32_t> value = readSequence(bytes, size, i);
        if (!value) {
            if constexpr (!replaceInvalid) {
                throw std::range_error("text is not valid UTF-8");
            }
            out += static_cast<wchar_t>(replacementCharacter);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out += static_cast<wchar_t>(*value);
    }
    return out;
}

}  // namespace

std::wstring toWideString(const std::string& text) {
    return decodeUtf8<false>(text);
}

std::wstring toWideStringReplacingInvalid(const std::string& text) {
    return decodeUtf8<true>(text);
}

std::string toNarrowString(const std::wstring& text) {
    return encodeUtf8<false>(text.data(), text.size());
}

std::string toNarrowStringReplacingInvalid(const std::wstring& text) {
    return encodeUtf8<true>(text.data(), text.size());
}

bool isAsciiString(const std::wstring& text) {
    for (wchar_t c : text) {
        if (static_cast<char32_t>(c) >= 256) {
            return false;
        }
    }
    return true;
}

std::string toAsciiString(const std::wstring& text) {
    if (!isAsciiString(text)) {
        throw std::invalid_argument("String contains non-ASCII characters");
    }
    return toNarrowString(text);
}

int toAnsiString(const wchar_t* text, char* buffer, int bufferSize) {
    if (text == nullptr || bufferSize < 0 || (bufferSize > 0 && buffer == nullptr)) {
        return 0;
    }
    std::string converted = encodeUtf8<true>(text, std::wcslen(text));
    converted += '\0';
    if (converted.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (bufferSize == 0) {
        return needed;
    }
    if (bufferSize < needed) {
        return 0;
    }
    std::memcpy(buffer, converted.data(), converted.size());
    return needed;
}

}  // namespace Qelt::Senvara::Utils
