#include "support/platform/Process.h"

#include <unistd.h>

#include <vector>

namespace Qelt::Utils::Platform {

std::string executablePath() {
    // readlink does not say whether it truncated: a result that fills the buffer may be cut, so grow.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool isEffectiveRoot() {
    return geteuid() == 0;
}

}  // namespace Qelt::Utils::Platform
