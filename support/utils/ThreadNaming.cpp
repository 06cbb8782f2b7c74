/*
 * Forwards thread naming, for a given handle or for the calling thread, to the platform layer and
 * returns its success flag unchanged.
 */
#include "support/utils/ThreadNaming.h"

#include "support/platform/ThreadNames.h"

namespace Qelt::Utils {

bool setThreadName(std::thread::native_handle_type thread, const std::string& name) {
    return Platform::setThreadName(thread, name);
}

bool setCurrentThreadName(const std::string& name) {
    return Platform::setCurrentThreadName(name);
}

}  // namespace Qelt::Utils
