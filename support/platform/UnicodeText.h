#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Unicode encodings, checked strictly: malformed input (overlong forms, surrogates in UTF-8, values
// above U+10FFFF, cut sequences, unpaired UTF-16 surrogates) gives nothing rather than replacement text.
namespace Qelt::Utils::Platform {

// True for a value that UTF-8 and UTF-16 can carry: at most U+10FFFF and no surrogate.
bool isUnicodeScalarValue(char32_t value);

// Decodes the code point that starts at text[index] and moves index past it; nothing when the
// sequence there is malformed (index is then left as it was).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& index);

// Appends a Unicode scalar value in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Registry strings travel as UTF-16 (REG_SZ sizes count UTF-16 code units); the store keeps them as UTF-8.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

}  // namespace Qelt::Utils::Platform
