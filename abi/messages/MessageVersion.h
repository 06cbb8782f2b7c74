#pragma once

#include <cstddef>
#include <string>

namespace Qelt::Senvara::Abi {

// Version texts arrive from the network (every frame header carries one). Longer texts are rejected
// before any pattern is checked.
inline constexpr std::size_t maxVersionTextLength = 256;

// Any Semantic Versioning 2.0.0 text, or the empty text.
class GenericVersion {
public:
    // Throws std::invalid_argument when the text is neither empty nor a semantic version.
    explicit GenericVersion(const std::string& text);
    GenericVersion(const GenericVersion&) = default;
    GenericVersion& operator=(const GenericVersion&) = default;
    virtual ~GenericVersion() = default;

    virtual std::string toString() const;

    // Exact text equality.
    bool operator==(const GenericVersion& other) const;
    bool operator!=(const GenericVersion& other) const;

private:
    std::string text_;
};

// The version a message carries: X.Y.Z without leading zeros and at most one pre-release identifier
// of letters, digits and "-", or the empty text.
class MessageVersion : public GenericVersion {
public:
    // Throws std::invalid_argument when the text is not a message version.
    explicit MessageVersion(const std::string& text);

    // Orders by semantic version; throws std::invalid_argument when either text does not parse as one
    // (the empty text, a pre-release other than alpha, beta or rc).
    bool operator<(const MessageVersion& other) const;
};

// A version range text, empty meaning any version: comparators ("=", "<", "<=", ">", ">=" or none)
// each before a version, joined by blanks and "||".
class MessageVersionSemantic {
public:
    // Throws std::invalid_argument when the text is neither empty nor a valid range.
    explicit MessageVersionSemantic(const std::string& range);
    // The range of exactly this version.
    explicit MessageVersionSemantic(const GenericVersion& version);
    MessageVersionSemantic(const MessageVersionSemantic&) = default;
    MessageVersionSemantic& operator=(const MessageVersionSemantic&) = default;
    virtual ~MessageVersionSemantic() = default;

    virtual std::string toString() const;

    // The empty range admits every version; a non-empty range never admits the empty version.
    // Throws std::invalid_argument when the version text is not a semantic version.
    bool satisfies(const GenericVersion& version) const;

    static bool isValid(const std::string& range);

private:
    std::string range_;
};

// The shared class versions and the range of any version, built once on first use.
const MessageVersion& messageVersion1_0_0();
const MessageVersion& messageVersion1_1_0();
const MessageVersionSemantic& anyMessageVersion();

}  // namespace Qelt::Senvara::Abi
