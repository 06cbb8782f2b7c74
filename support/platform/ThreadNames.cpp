#include "support/platform/ThreadNames.h"

#include <pthread.h>

namespace Qelt::Utils::Platform {

std::string shortenedThreadName(const std::string& name) {
    if (name.size() <= maximumThreadNameBytes) {
        return name;
    }
    std::size_t end = maximumThreadNameBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

bool setThreadName(std::thread::native_handle_type thread, const std::string& name) {
    return pthread_setname_np(thread, shortenedThreadName(name).c_str()) == 0;
}

bool setCurrentThreadName(const std::string& name) {
    return setThreadName(pthread_self(), name);
}

}  // namespace Qelt::Utils::Platform
