#include "support/platform/ProcessPaths.h"

#include <unistd.h>

#include <vector>

namespace Qelt::Utils::Platform {

std::string readSymbolicLink(const std::string& link) {
    // readlink does not tell whether it cut the text: a result that fills the buffer may be cut.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length <= 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string processExecutablePath(std::uint32_t processId) {
    if (processId == 0) {
        return {};
    }
    return readSymbolicLink("/proc/" + std::to_string(processId) + "/exe");
}

}  // namespace Qelt::Utils::Platform
