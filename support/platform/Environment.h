#pragma once

#include <optional>
#include <string>

namespace Qelt::Utils::Platform {

// The value of an environment variable, or nothing when it is unset.
std::optional<std::string> readEnvironment(const char* name);

}  // namespace Qelt::Utils::Platform
