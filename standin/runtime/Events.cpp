/*
 * Writes event lines to standard output and quotes text for them.
 */
#include "standin/runtime/Events.h"

#include <cstdio>
#include <iostream>

namespace Qelt::Senvara::Standin {

void printEvent(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

}  // namespace Qelt::Senvara::Standin
