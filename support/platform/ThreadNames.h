#pragma once

#include <string>
#include <thread>

// Thread names as the system shows them (in /proc/PID/task/TID/comm, debuggers and ps).
namespace Qelt::Utils::Platform {

// The system keeps at most 15 bytes of a name.
constexpr std::size_t maximumThreadNameBytes = 15;

// Names the thread; a longer name is cut to 15 bytes without splitting a UTF-8 character.
bool setThreadName(std::thread::native_handle_type thread, const std::string& name);
bool setCurrentThreadName(const std::string& name);

// The name cut the way setThreadName cuts it.
std::string shortenedThreadName(const std::string& name);

}  // namespace Qelt::Utils::Platform
