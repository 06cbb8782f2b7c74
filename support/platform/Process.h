#pragma once

#include <cstdint>
#include <string>

// Facts about the running process and, by id, about others.
namespace Qelt::Utils::Platform {

// The full path of the process's executable; empty when it cannot be read. Never cut short.
std::string executablePath();

// The full path (UTF-8) of a process's executable, from /proc/PID/exe; empty when it cannot be read
// (no such process, or one this process may not inspect).
std::string processExecutablePath(std::uint32_t processId);

// True when the process runs with effective user id 0, the account that owns the machine's data.
bool isEffectiveRoot();

}  // namespace Qelt::Utils::Platform
