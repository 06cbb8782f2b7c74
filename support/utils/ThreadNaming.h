#pragma once

#include <string>
#include <thread>

namespace Qelt::Utils {

// Gives the thread a name that debuggers and the system's process lists show, cut to 15 bytes
// without splitting a UTF-8 character. False when the system refused; callers may ignore it.
bool setThreadName(std::thread::native_handle_type thread, const std::string& name);
bool setCurrentThreadName(const std::string& name);

}  // namespace Qelt::Utils
