/*
 * Closes the owned descriptor after giving up ownership; one never opened reports success.
 */
#include "support/platform/FileDescriptor.h"

#include <unistd.h>

namespace Qelt::Utils::Platform {

bool FileDescriptor::close() {
    if (descriptor_ < 0) {
        return true;
    }
    return ::close(take()) == 0;
}

}  // namespace Qelt::Utils::Platform
