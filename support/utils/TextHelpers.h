#pragma once

#include <string>

// Conversions between narrow text (UTF-8) and wide text (one wchar_t per Unicode code point).
namespace Qelt::Senvara::Utils {

// UTF-8 to wide text. Throws std::range_error on malformed UTF-8 (overlong forms, surrogates,
// values above U+10FFFF, cut or stray sequences).
std::wstring toWideString(const std::string& text);

// UTF-8 to wide text with every malformed byte read as U+FFFD; for places that must not fail.
std::wstring toWideStringReplacingInvalid(const std::string& text);

// Wide text to UTF-8. Throws std::range_error on a value that is no Unicode scalar value.
std::string toNarrowString(const std::wstring& text);

// Wide text to UTF-8 with every value that is no Unicode scalar value written as U+FFFD; for places
// that must not fail, such as log lines.
std::string toNarrowStringReplacingInvalid(const std::wstring& text);

// True when every character is below 256; an empty text is true.
bool isAsciiString(const std::wstring& text);

// toNarrowString of a text for which isAsciiString holds; throws std::invalid_argument otherwise.
std::string toAsciiString(const std::wstring& text);

// Converts the zero-terminated text, terminator included, into the caller's buffer in the system's narrow
// encoding (UTF-8), values that are no Unicode scalar value written as U+FFFD. Returns the bytes written;
// with a buffer size of 0, the bytes needed; 0 when the text is null or the buffer is too small.
int toAnsiString(const wchar_t* text, char* buffer, int bufferSize);

}  // namespace Qelt::Senvara::Utils
