/*
 * Fills the caller's buffer from getrandom, looping because one call may return fewer bytes than
 * asked; an interrupting signal retries, and any other error returns false with errno set.
 */
#include "support/platform/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace Qelt::Utils::Platform {

bool fillWithRandomBytes(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace Qelt::Utils::Platform
