/*
 * Converts between UTF-8 and wide text one code point at a time. Two template workers are chosen
 * at compile time either to throw on bad input or to substitute U+FFFD. The public wrappers each
 * pick the strict or the replacing instance. toAnsiString uses the replacing encoder and appends
 * the terminator before sizing, so every count it reports includes that byte.
 */
#include "support/utils/TextHelpers.h"

#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "support/platform/UnicodeText.h"

namespace Qelt::Senvara::Utils {
namespace {

namespace Platform = Qelt::Utils::Platform;

constexpr char32_t replacementCharacter = 0xFFFD;

template <bool replaceInvalid>
std::string utf8FromWide(const wchar_t* text, std::size_t length) {
    std::string out;
    // Reserves one byte per input character, the least the output can need; multi-byte encodings
    // grow the string beyond it.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Each wide unit is read as one whole code point, so a value the scalar check refuses is
        // either thrown on or replaced.
        auto value = static_cast<char32_t>(text[i]);
        if (!Platform::isUnicodeScalarValue(value)) {
            if constexpr (!replaceInvalid) {
                throw std::range_error("wide text holds a value that is no Unicode character");
            }
            value = replacementCharacter;
        }
        Platform::appendUtf8(out, value);
    }
    return out;
}

template <bool replaceInvalid>
std::wstring wideFromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The loop has no step of its own: on success decodeUtf8 must move i past the sequence it
        // read, or the loop would not end.
        const std::optional<char32_t> value = Platform::decodeUtf8(text, i);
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
    return wideFromUtf8<false>(text);
}

std::wstring toWideStringReplacingInvalid(const std::string& text) {
    return wideFromUtf8<true>(text);
}

std::string toNarrowString(const std::wstring& text) {
    return utf8FromWide<false>(text.data(), text.size());
}

std::string toNarrowStringReplacingInvalid(const std::wstring& text) {
    return utf8FromWide<true>(text.data(), text.size());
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
    // A null text, a negative size, or a nonzero size with no buffer all give 0, the same result
    // as a buffer that is too small.
    if (text == nullptr || bufferSize < 0 || (bufferSize > 0 && buffer == nullptr)) {
        return 0;
    }
    std::string converted = utf8FromWide<true>(text, std::wcslen(text));
    // The terminator is counted in: for L"ab" this makes 3 bytes, so a size query returns 3, and a
    // buffer of 2 gets 0 with nothing written.
    converted += '\0';
    // A size beyond int's range cannot be returned, so it also gives 0.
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
