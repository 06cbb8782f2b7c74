#include "abi/messages/VersionText.h"

#include <cstddef>

namespace Qelt::Senvara::Abi {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// [a-zA-Z-]
bool isLetterOrHyphen(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// [0-9a-zA-Z-]
bool isIdentifierChar(char c) {
    return isDigit(c) || isLetterOrHyphen(c);
}

std::size_t digitRun(std::string_view text, std::size_t position) {
    std::size_t end = position;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - position;
}

// 0|[1-9]\d*
bool isNumber(std::string_view digits) {
    return !digits.empty() && (digits[0] != '0' || digits.size() == 1);
}

// (0|[1-9]\d*)\.(0|[1-9]\d*)\. at the start: the position after the second dot, or npos.
std::size_t afterMajorMinor(std::string_view text) {
    std::size_t position = 0;
    for (int part = 0; part < 2; ++part) {
        const std::size_t digits = digitRun(text, position);
        if (!isNumber(text.substr(position, digits)) || position + digits >= text.size() ||
            text[position + digits] != '.') {
            return std::string_view::npos;
        }
        position += digits + 1;
    }
    return position;
}

// 0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*: a number without leading zeros, or identifier characters with
// at least one that is not a digit.
bool isPrereleaseIdentifier(std::string_view identifier) {
    bool allDigits = true;
    for (const char c : identifier) {
        if (!isIdentifierChar(c)) {
            return false;
        }
        allDigits = allDigits && isDigit(c);
    }
    return allDigits ? isNumber(identifier) : !identifier.empty();
}

// [0-9a-zA-Z-]+
bool isBuildIdentifier(std::string_view identifier) {
    if (identifier.empty()) {
        return false;
    }
    for (const char c : identifier) {
        if (!isIdentifierChar(c)) {
            return false;
        }
    }
    return true;
}

// Identifiers joined by "." (at least one), each passing the test.
template <typename IdentifierTest>
bool isDotSeparated(std::string_view text, IdentifierTest isIdentifier) {
    while (true) {
        const std::size_t dot = text.find('.');
        if (!isIdentifier(text.substr(0, dot))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

// ^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)
//  (?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?
//  (?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$
// The patch number ends where its digits end, as what may follow starts with "-" or "+"; neither can
// occur inside an identifier, so the pre-release ends at the first "+".
bool isSemanticVersionText(std::string_view text) {
    const std::size_t patch = afterMajorMinor(text);
    if (patch == std::string_view::npos) {
        return false;
    }
    const std::size_t digits = digitRun(text, patch);
    if (!isNumber(text.substr(patch, digits))) {
        return false;
    }
    std::string_view rest = text.substr(patch + digits);
    const std::size_t plus = rest.find('+');
    const std::string_view build = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (!rest.empty() && (rest[0] != '-' || !isDotSeparated(rest.substr(1), isPrereleaseIdentifier))) {
        return false;
    }
    return plus == std::string_view::npos || isDotSeparated(build, isBuildIdentifier);
}

// ^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)?$
// The last group is read as the pattern states it: one of "-:0" or ":0", a number [1-9]\d*, or
// \d*[a-zA-Z-][0-9a-zA-Z-]*. The patch number and a suffix of digits may share the digit run that
// follows the second dot: with D that run and R what follows it, the text matches when
//   R is empty: all of D is the patch number, or "0" and a suffix when D starts with "0" (so D may not
//     start with "00");
//   R is "-:0" or ":0": D must be the patch number alone (a single digit when it starts with "0");
//   R starts with [a-zA-Z-] and holds only [0-9a-zA-Z-]: the digits after the patch number join R.
bool isMessageVersionText(std::string_view text) {
    const std::size_t patch = afterMajorMinor(text);
    if (patch == std::string_view::npos) {
        return false;
    }
    const std::size_t digits = digitRun(text, patch);
    if (digits == 0) {
        return false;
    }
    const std::string_view run = text.substr(patch, digits);
    const std::string_view rest = text.substr(patch + digits);
    const bool leadingZero = run[0] == '0';
    if (rest.empty()) {
        return !leadingZero || digits == 1 || run[1] != '0';
    }
    if (rest == "-:0" || rest == ":0") {
        return !leadingZero || digits == 1;
    }
    if (!isLetterOrHyphen(rest[0])) {
        return false;
    }
    for (const char c : rest) {
        if (!isIdentifierChar(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace Qelt::Senvara::Abi
