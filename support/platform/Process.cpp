/*
 * Answers questions about processes from Linux's /proc links and the effective user id.
 */
#include "support/platform/Process.h"

#include <unistd.h>

#include "support/platform/Files.h"

namespace Qelt::Utils::Platform {

std::string executablePath() {
    return readSymbolicLink("/proc/self/exe");
}

std::string processExecutablePath(std::uint32_t processId) {
    // Id 0 has no /proc entry, so it gets an empty path without a look-up.
    if (processId == 0) {
        return {};
    }
    return readSymbolicLink("/proc/" + std::to_string(processId) + "/exe");
}

bool isEffectiveRoot() {
    return geteuid() == 0;
}

}  // namespace Qelt::Utils::Platform
