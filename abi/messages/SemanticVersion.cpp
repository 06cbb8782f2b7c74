/*
 * Parses version texts into semver::version and decides whether a version lies in a range text.
 * parseVersion reads a whole version in one pass, capping every number at 255 so that it fits a
 * byte. A range is never kept in parsed form. Each satisfies call lexes and parses the text again:
 * range_parser pulls one token at a time from range_lexer and turns each comparator into a
 * range_comparator that it tests at once. Errors in either grammar surface as
 * std::invalid_argument.
 */
#include "abi/messages/SemanticVersion.h"

#include <iterator>
#include <optional>
#include <stdexcept>

namespace semver {
namespace {

constexpr const char* invalidVersionText = "semver::version::from_string invalid version.";
constexpr const char* unexpectedTokenText = "semver::range unexpected token.";
constexpr const char* unexpectedOperatorText = "semver::range unexpected operator.";

// Every version component is a byte, so any number above this is rejected.
constexpr unsigned maximumNumber = 255;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char toAsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The digits at a position, read as one decimal number of at most 255. Leading zeros are allowed;
// the value stops growing once it is out of range, so any count of digits is read without overflow.
struct NumberAt {
    bool valid = false;
    std::uint8_t value = 0;
    // Counts every digit read, leading zeros included, so a caller can step past the whole number.
    std::size_t digits = 0;
};

NumberAt readNumberAt(std::string_view text, std::size_t position) {
    unsigned value = 0;
    std::size_t end = position;
    while (end < text.size() && isDigit(text[end])) {
        // Once the value passes 255 it stops growing, so the largest value ever computed is 255 *
        // 10 + 9 = 2559; for "2560" it goes 2, 25, 256, the 0 is skipped, and 256 makes the result
        // invalid.
        if (value <= maximumNumber) {
            value = value * 10 + static_cast<unsigned>(text[end] - '0');
        }
        ++end;
    }
    if (end == position || value > maximumNumber) {
        return {};
    }
    return {true, static_cast<std::uint8_t>(value), end - position};
}

// The width of the value written without leading zeros: 7 gives 1, 42 gives 2, 255 gives 3.
std::size_t decimalWidth(unsigned value) {
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

struct PrereleaseWord {
    std::string_view word;
    prerelease kind;
};

// to_string uses a prerelease value as an index into this array, so the entries must stay in the
// order of the enumeration's values.
constexpr PrereleaseWord prereleaseWords[] = {
    {"alpha", prerelease::alpha}, {"beta", prerelease::beta}, {"rc", prerelease::rc}};

// The pre-release word that starts at a position, letters compared without regard to case; only the
// word's own letters are looked at. Null when no word is there in full.
const PrereleaseWord* matchWordAt(std::string_view text, std::size_t position) {
    for (const auto& candidate : prereleaseWords) {
        // Skips a word that would run past the end; position is checked first so the subtraction
        // cannot wrap.
        if (position > text.size() || text.size() - position < candidate.word.size()) {
            continue;
        }
        bool matches = true;
        for (std::size_t i = 0; i < candidate.word.size() && matches; ++i) {
            // Only the text side is lowered because the words are stored in lowercase, so "Beta"
            // and "BETA" both match beta. What follows the word is not examined: "alphax" matches
            // alpha here, and the caller must check the next character.
            matches = toAsciiLower(text[position + i]) == candidate.word[i];
        }
        if (matches) {
            return &candidate;
        }
    }
    return nullptr;
}

// NUMBER "." NUMBER "." NUMBER, optionally "-" WORD, optionally "." NUMBER, and nothing more.
std::optional<version> parseVersion(std::string_view text) {
    // The shortest accepted text, "0.0.0", has five characters, so four or fewer are rejected at
    // once.
    if (text.size() <= 4) {
        return std::nullopt;
    }
    std::size_t position = 0;
    std::uint8_t numbers[3] = {};
    for (std::size_t index = 0; index < 3; ++index) {
        if (index > 0) {
            if (position >= text.size() || text[position] != '.') {
                return std::nullopt;
            }
            ++position;
        }
        // Leading zeros are read like any other digits, so "01.2.3" gives 1.2.3.
        const NumberAt number = readNumberAt(text, position);
        if (!number.valid) {
            return std::nullopt;
        }
        numbers[index] = number.value;
        position += number.digits;
    }
    if (position == text.size()) {
        return version(numbers[0], numbers[1], numbers[2]);
    }
    if (text[position] != '-') {
        return std::nullopt;
    }
    ++position;
    const PrereleaseWord* word = matchWordAt(text, position);
    if (word == nullptr) {
        return std::nullopt;
    }
    position += word->word.size();
    if (position == text.size()) {
        // "1.2.3-rc" gets pre-release number 0, the same value as "1.2.3-rc.0".
        return version(numbers[0], numbers[1], numbers[2], word->kind, 0);
    }
    if (text[position] != '.') {
        return std::nullopt;
    }
    ++position;
    const NumberAt number = readNumberAt(text, position);
    // The number must end the text exactly: "1.2.3-beta.2x" is rejected.
    if (!number.valid || position + number.digits != text.size()) {
        return std::nullopt;
    }
    return version(numbers[0], numbers[1], numbers[2], word->kind, number.value);
}

// ---- Range evaluation -------------------------------------------------------------------------------

enum class range_operator : std::uint8_t { less, less_or_equal, greater, greater_or_equal, equal };

// The lexer never produces none; it is the parser's starting kind, which lets the constructor's
// first advance succeed.
enum class token_kind : std::uint8_t {
    none,
    number,
    range_operator,
    dot,
    logical_or,
    hyphen,
    prerelease,
    end_of_line
};

struct range_token {
    token_kind kind = token_kind::none;
    std::uint8_t number = 0;
    range_operator op = range_operator::equal;
    prerelease prerelease_kind = prerelease::none;
};

// One token per call. Every read is checked against the end of the text, and a character outside the
// lexer's alphabet is an error rather than something to skip.
class range_lexer {
public:
    // Holds a view, not a copy, so the text must outlive the lexer.
    explicit range_lexer(std::string_view text) : text_(text) {}

    range_token next() {
        while (position_ < text_.size() && text_[position_] == ' ') {
            ++position_;
        }
        if (position_ >= text_.size()) {
            return {token_kind::end_of_line};
        }
        const char current = text_[position_];
        if (current == '|') {
            // "||" is taken as one token without looking at its second character.
            position_ += 2;
            return {token_kind::logical_or};
        }
        if (current == '<' || current == '>' || current == '=') {
            ++position_;
            return {token_kind::range_operator, 0, readOperator(current)};
        }
        if (isDigit(current)) {
            return readNumber();
        }
        if (current == '.') {
            ++position_;
            return {token_kind::dot};
        }
        if (current == '-') {
            ++position_;
            return {token_kind::hyphen};
        }
        if (isAsciiLetter(current)) {
            return readPrerelease();
        }
        throw std::invalid_argument(unexpectedTokenText);
    }

private:
    range_operator readOperator(char first) {
        // A lone "=" is the whole operator. In "==1.0.0" the second "=" becomes a further operator
        // token, and readVersion throws where it expects a number.
        if (first == '=') {
            return range_operator::equal;
        }
        const bool orEqual = position_ < text_.size() && text_[position_] == '=';
        if (orEqual) {
            ++position_;
        }
        if (first == '<') {
            return orEqual ? range_operator::less_or_equal : range_operator::less;
        }
        return orEqual ? range_operator::greater_or_equal : range_operator::greater;
    }

    // The position moves by the width of the value, not by the digits read, so the surplus digits of a
    // number written with leading zeros come back as a further number (which the parser rejects).
    range_token readNumber() {
        const NumberAt number = readNumberAt(text_, position_);
        if (!number.valid) {
            return {token_kind::number, 0};
        }
        // For "01" the value is 1 with width 1, so only the "0" is consumed and the "1" is lexed
        // again as the next number.
        position_ += decimalWidth(number.value);
        return {token_kind::number, number.value};
    }

    range_token readPrerelease() {
        range_token token{token_kind::prerelease};
        if (const PrereleaseWord* word = matchWordAt(text_, position_)) {
            position_ += word->word.size();
            token.prerelease_kind = word->kind;
        } else {
            ++position_;
        }
        return token;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

struct range_comparator {
    range_operator op;
    version value;

    bool holds(const version& candidate) const {
        // The sign of candidate.compare(value) decides each operator; equal needs exactly zero.
        const int order = candidate.compare(value);
        switch (op) {
            case range_operator::less:
                return order < 0;
            case range_operator::less_or_equal:
                return order <= 0;
            case range_operator::greater:
                return order > 0;
            case range_operator::greater_or_equal:
                return order >= 0;
            case range_operator::equal:
                return order == 0;
        }
        // Reached only when op holds a value outside the five enumerators.
        throw std::invalid_argument(unexpectedOperatorText);
    }
};

class range_parser {
public:
    // current_ starts as none, so this advance always passes and loads the first token as
    // lookahead.
    explicit range_parser(std::string_view text) : lexer_(text) { advance(token_kind::none); }

    const range_token& current() const { return current_; }

    bool atComparator() const {
        return current_.kind == token_kind::range_operator || current_.kind == token_kind::number;
    }

    // Consumes the lookahead only when it has the expected kind, then fetches the next token; any
    // other kind throws.
    void advance(token_kind expected) {
        if (current_.kind != expected) {
            throw std::invalid_argument(unexpectedTokenText);
        }
        current_ = lexer_.next();
    }

    range_comparator readComparator() {
        // A bare version such as "1.0.0" reads as "=1.0.0".
        if (current_.kind == token_kind::number) {
            return {range_operator::equal, readVersion()};
        }
        const range_operator op = current_.op;
        advance(token_kind::range_operator);
        return {op, readVersion()};
    }

private:
    std::uint8_t readNumber() {
        const std::uint8_t value = current_.number;
        advance(token_kind::number);
        return value;
    }

    // Inside a range a pre-release word is always followed by a dot and a number.
    version readVersion() {
        const std::uint8_t major = readNumber();
        advance(token_kind::dot);
        const std::uint8_t minor = readNumber();
        advance(token_kind::dot);
        const std::uint8_t patch = readNumber();
        if (current_.kind != token_kind::hyphen) {
            return version(major, minor, patch);
        }
        advance(token_kind::hyphen);
        const prerelease kind = current_.prerelease_kind;
        advance(token_kind::prerelease);
        // A range therefore throws on "1.0.0-rc" without a ".N", a form that parseVersion accepts.
        advance(token_kind::dot);
        return version(major, minor, patch, kind, readNumber());
    }

    range_lexer lexer_;
    range_token current_;
};

}  // namespace

version::version(std::string_view text) : version(0, 0, 0) {
    from_string(text);
}

void version::from_string(std::string_view text) {
    if (!from_string_noexcept(text)) {
        throw std::invalid_argument(invalidVersionText);
    }
}

// Parsed into a temporary so that a failed parse leaves no half-written value behind.
bool version::from_string_noexcept(std::string_view text) noexcept {
    const std::optional<version> parsed = parseVersion(text);
    if (!parsed) {
        return false;
    }
    *this = *parsed;
    return true;
}

std::string version::to_string() const {
    // A kind outside the enumeration (the fields are public) prints as a release.
    const auto kindIndex = static_cast<std::size_t>(prerelease_kind);
    const std::string_view word =
        kindIndex < std::size(prereleaseWords) ? prereleaseWords[kindIndex].word : std::string_view{};
    std::string text;
    text += std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    text += '.';
    text += std::to_string(patch);
    if (!word.empty()) {
        text += '-';
        text += word;
        // A pre-release number of 0 is not printed: rc with 4 gives "1.2.3-rc.4", rc with 0 gives
        // "1.2.3-rc".
        if (prerelease_number != 0) {
            text += '.';
            text += std::to_string(prerelease_number);
        }
    }
    return text;
}

std::string to_string(const version& value) {
    return value.to_string();
}

// A range is a list of alternatives joined by "||", and within each alternative every comparator
// must hold; the first alternative that holds returns true. For candidate 1.5.0 and "<1.0.0 ||
// >=2.0.0" the first alternative fails and so does the second, and the end of the text returns
// false. Candidate 2.1.0 passes through the second alternative.
bool range::satisfies(const version& candidate, bool include_prerelease) const {
    const bool isPrerelease = candidate.prerelease_kind != prerelease::none;
    range_parser parser(text_);
    while (true) {
        // On the first pass the lookahead is the range's first token; on later passes it is the
        // "||" left by the previous alternative.
        if (parser.current().kind == token_kind::logical_or) {
            parser.advance(token_kind::logical_or);
        }
        bool verdict = true;
        // An alternative admits a pre-release candidate only when the caller includes pre-releases
        // or one of its comparators has a version whose compare_release against the candidate is
        // zero.
        bool prereleaseAllowed = include_prerelease;
        while (parser.atComparator()) {
            const range_comparator comparator = parser.readComparator();
            if (isPrerelease && comparator.value.compare_release(candidate) == 0) {
                prereleaseAllowed = true;
            }
            if (!comparator.holds(candidate)) {
                verdict = false;
                // The rest of a failed alternative is read and dropped, leaving the parser on the
                // next "||" or at the end.
                while (parser.atComparator()) {
                    parser.readComparator();
                }
                break;
            }
        }
        // Text after an admitting alternative is never read, so a syntax error later in the range
        // raises nothing for this candidate.
        if (verdict && (!isPrerelease || prereleaseAllowed)) {
            return true;
        }
        if (parser.current().kind != token_kind::logical_or) {
            // Any other token here, such as a stray dot, ends the evaluation with false instead of
            // an exception.
            return false;
        }
    }
}

}  // namespace semver
