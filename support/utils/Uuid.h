#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Random UUIDs with their canonical text: 36 characters, lowercase hexadecimal digits in groups of
// 8, 4, 4, 4 and 12 joined by "-".
namespace Qelt::Utils {

struct IUuid {
    virtual ~IUuid() = default;
    virtual std::string toString() const = 0;
};

struct WinUuid : IUuid {
    // A fresh random UUID; throws std::runtime_error "Failed to generate UUID" when the system has no
    // randomness to give.
    WinUuid();
    // The UUID of an 8-4-4-4-12 hexadecimal text of either case; throws std::runtime_error
    // "Failed to generate UUID" when the text is malformed.
    explicit WinUuid(const std::string& text);

    std::string toString() const override;

private:
    std::array<std::uint8_t, 16> value_{};
    std::string text_;
};

// A fresh random UUID.
std::shared_ptr<IUuid> createUuid();

// The UUID of the text; throws std::invalid_argument "<text> is not a valid Uuid" when malformed.
std::shared_ptr<IUuid> createUuid(std::string text);

}  // namespace Qelt::Utils
