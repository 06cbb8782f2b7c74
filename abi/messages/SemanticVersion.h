#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A compact semantic version {major, minor, patch, pre-release kind, pre-release number} with its text
// form, a total order and version ranges ("comparators joined by blanks and ||").
namespace semver {

// Declared in ascending order so that a release sorts above every pre-release of the same numbers.
enum class prerelease : std::uint8_t { alpha = 0, beta = 1, rc = 2, none = 3 };

struct version {
    std::uint8_t major = 0;
    std::uint8_t minor = 1;
    std::uint8_t patch = 0;
    prerelease prerelease_kind = prerelease::none;
    std::uint8_t prerelease_number = 0;

    constexpr version() = default;

    // A release carries no pre-release number, whatever number is given.
    constexpr version(std::uint8_t major, std::uint8_t minor, std::uint8_t patch,
                      prerelease kind = prerelease::none, std::uint8_t number = 0)
        : major(major),
          minor(minor),
          patch(patch),
          prerelease_kind(kind),
          prerelease_number(kind == prerelease::none ? 0 : number) {}

    // Throws std::invalid_argument when the text is not a version.
    explicit version(std::string_view text);

    // Throws std::invalid_argument and leaves this value unchanged when the text is not a version.
    void from_string(std::string_view text);

    // Returns false and leaves this value unchanged when the text is not a version.
    bool from_string_noexcept(std::string_view text) noexcept;

    std::string to_string() const;

    // Negative, zero or positive: the difference of the first field that differs.
    constexpr int compare(const version& other) const noexcept {
        if (major != other.major) {
            return major - other.major;
        }
        if (minor != other.minor) {
            return minor - other.minor;
        }
        if (patch != other.patch) {
            return patch - other.patch;
        }
        if (prerelease_kind != other.prerelease_kind) {
            return static_cast<int>(prerelease_kind) - static_cast<int>(other.prerelease_kind);
        }
        return prerelease_number - other.prerelease_number;
    }

    // The same order on major, minor and patch alone.
    constexpr int compare_release(const version& other) const noexcept {
        return version(major, minor, patch).compare(version(other.major, other.minor, other.patch));
    }
};

constexpr bool operator==(const version& left, const version& right) noexcept {
    return left.compare(right) == 0;
}
constexpr bool operator!=(const version& left, const version& right) noexcept {
    return left.compare(right) != 0;
}
constexpr bool operator<(const version& left, const version& right) noexcept {
    return left.compare(right) < 0;
}
constexpr bool operator<=(const version& left, const version& right) noexcept {
    return left.compare(right) <= 0;
}
constexpr bool operator>(const version& left, const version& right) noexcept {
    return left.compare(right) > 0;
}
constexpr bool operator>=(const version& left, const version& right) noexcept {
    return left.compare(right) >= 0;
}

std::string to_string(const version& value);

// A version range over a text it does not own: the text must outlive the range. Each test parses the
// text afresh, so one range can be tested any number of times.
class range {
public:
    explicit range(std::string_view text) noexcept : text_(text) {}

    // Throws std::invalid_argument "semver::range unexpected token." on a malformed range.
    bool satisfies(const version& candidate, bool include_prerelease) const;

private:
    std::string_view text_;
};

}  // namespace semver
