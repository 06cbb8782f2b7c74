#pragma once

#include <cstdint>
#include <string>

namespace Qelt::Utils::Platform {

// The target of a symbolic link; the buffer grows until the whole text fits. Empty when it cannot be read.
std::string readSymbolicLink(const std::string& link);

// The full path (UTF-8) of a process's executable, from /proc/PID/exe; empty when it cannot be read
// (no such process, or one this process may not inspect).
std::string processExecutablePath(std::uint32_t processId);

}  // namespace Qelt::Utils::Platform
