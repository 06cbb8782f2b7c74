#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

// Name parts for parameterised cases whose values carry no name of their own. GoogleTest accepts only
// letters, digits and "_" in a case name, and the name must stay the same from run to run.
namespace Qelt::Testing {

// The text with every other character replaced by "_".
inline std::string caseNameOf(std::string_view text) {
    std::string name(text);
    for (char& character : name) {
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
            character = '_';
        }
    }
    return name;
}

// The number's digits, after "Minus" when it is negative.
inline std::string caseNameOf(std::int64_t number) {
    const auto magnitude = number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                                      : static_cast<std::uint64_t>(number);
    return (number < 0 ? "Minus" : "") + std::to_string(magnitude);
}

}  // namespace Qelt::Testing
