#include "abi/messages/MessageVersion.h"

#include <regex>
#include <stdexcept>
#include <string_view>

#include "abi/messages/SemanticVersion.h"
#include "abi/messages/VersionText.h"

namespace Qelt::Senvara::Abi {
namespace {

constexpr const char* notSemanticVersionText =
    "Version string does not comply with Semantic Versioning 2.0.0.";
constexpr const char* notMessageVersionText = "Version string is not a MessageVersion.";
constexpr const char* notVersionRangeText =
    "Version string does not comply with Semantic Versioning 2.0.0 or not supported operations.";

// The last group of the range pattern reads literally: an optional "-", a ":" and "0"; or a number; or a
// word that may start with "-". That is the system's own pattern (the message-version pattern, checked
// in VersionText.cpp, has the same group).
const std::regex& rangeVersionPattern() {
    static const std::regex pattern(
        R"((0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)?)");
    return pattern;
}

// Every received frame's header carries a version text, so these checks are scanners rather than
// regular expressions.
bool fullyMatches(const std::string& text, bool (*isMatch)(std::string_view)) {
    return text.size() <= maxVersionTextLength && isMatch(text);
}

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "=", "<", ">", "<=", ">=", optionally with blanks around; where "||" is allowed also "||" alone or
// "||" followed by such an operator.
bool isOperatorText(std::string_view text, bool orAllowed) {
    if (text.size() > 1) {
        text = trimBlanks(text);
    }
    if (text.empty()) {
        return true;
    }
    if (text.size() == 1) {
        return text == "=" || text == ">" || text == "<";
    }
    if (text.size() == 2) {
        return text == ">=" || text == "<=" || (orAllowed && text == "||");
    }
    return orAllowed && text.substr(0, 2) == "||" && isOperatorText(text.substr(2), false);
}

// What follows a version must be nothing (after blanks) or begin with an operator or "||".
bool isSeparatorText(std::string_view tail) {
    const std::size_t first = tail.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return true;
    }
    tail = tail.substr(first);
    if (tail.size() == 1) {
        return isOperatorText(tail, true);
    }
    return isOperatorText(tail.substr(0, 1), true) || isOperatorText(tail.substr(0, 2), true);
}

}  // namespace

GenericVersion::GenericVersion(const std::string& text) : text_(text) {
    if (!text.empty() && !fullyMatches(text, isSemanticVersionText)) {
        throw std::invalid_argument(notSemanticVersionText);
    }
}

std::string GenericVersion::toString() const {
    return text_;
}

bool GenericVersion::operator==(const GenericVersion& other) const {
    return text_ == other.toString();
}

bool GenericVersion::operator!=(const GenericVersion& other) const {
    return !(*this == other);
}

MessageVersion::MessageVersion(const std::string& text) : GenericVersion(text) {
    if (!text.empty() && !fullyMatches(text, isMessageVersionText)) {
        throw std::invalid_argument(notMessageVersionText);
    }
}

bool MessageVersion::operator<(const MessageVersion& other) const {
    return semver::version(toString()) < semver::version(other.toString());
}

MessageVersionSemantic::MessageVersionSemantic(const std::string& range) : range_(range) {
    if (!range.empty() && !isValid(range)) {
        throw std::invalid_argument(notVersionRangeText);
    }
}

MessageVersionSemantic::MessageVersionSemantic(const GenericVersion& version)
    : MessageVersionSemantic(version.toString()) {}

std::string MessageVersionSemantic::toString() const {
    return range_;
}

// Walks the versions of the range one after the other (no recursion per version): each version must
// be preceded by an operator (or "||") and followed by a separator. A text of blanks only is invalid.
bool MessageVersionSemantic::isValid(const std::string& range) {
    if (range.size() > maxVersionTextLength) {
        return false;
    }
    const std::string_view trimmed = trimBlanks(range);
    if (trimmed.empty()) {
        return false;
    }
    const auto viewOf = [&range](std::string::const_iterator begin, std::string::const_iterator end) {
        return std::string_view(range).substr(static_cast<std::size_t>(begin - range.cbegin()),
                                              static_cast<std::size_t>(end - begin));
    };
    auto segmentBegin = range.cbegin() + (trimmed.data() - range.data());
    const auto segmentEnd = segmentBegin + static_cast<std::ptrdiff_t>(trimmed.size());
    while (segmentBegin != segmentEnd) {
        std::smatch match;
        if (!std::regex_search(segmentBegin, segmentEnd, match, rangeVersionPattern())) {
            return false;
        }
        if (!isOperatorText(viewOf(match.prefix().first, match.prefix().second), true) ||
            !isSeparatorText(viewOf(match[0].second, segmentEnd))) {
            return false;
        }
        segmentBegin = match[0].second;
    }
    return true;
}

bool MessageVersionSemantic::satisfies(const GenericVersion& version) const {
    if (range_ == anyMessageVersion().toString()) {
        return true;
    }
    const std::string text = version.toString();
    if (text.empty()) {
        return false;
    }
    return semver::range(range_).satisfies(semver::version(text), false);
}

const MessageVersion& messageVersion1_0_0() {
    static const MessageVersion version("1.0.0");
    return version;
}

const MessageVersion& messageVersion1_1_0() {
    static const MessageVersion version("1.1.0");
    return version;
}

const MessageVersionSemantic& anyMessageVersion() {
    static const MessageVersionSemantic range{std::string()};
    return range;
}

}  // namespace Qelt::Senvara::Abi
