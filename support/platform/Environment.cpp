/*
 * Reads an environment variable as a copied string, so later changes to the environment leave it
 * intact; unset gives nullopt.
 */
#include "support/platform/Environment.h"

#include <cstdlib>

namespace Qelt::Utils::Platform {

std::optional<std::string> readEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace Qelt::Utils::Platform
