#include "support/platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/platform/FileDescriptor.h"

namespace Qelt::Utils::Platform {

bool canCreateFileIn(const std::string& directory, const std::string& namePrefix) {
    std::string pattern = directory;
    if (!pattern.empty() && pattern.back() != '/') {
        pattern += '/';
    }
    pattern += namePrefix + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');

    // mkstemp opens with O_CREAT | O_EXCL: it never follows a link and never reuses an existing file.
    FileDescriptor file(mkstemp(path.data()));
    if (file.get() < 0) {
        return false;
    }
    struct stat created {};
    struct stat named {};
    if (fstat(file.get(), &created) != 0 || lstat(path.data(), &named) != 0 ||
        created.st_dev != named.st_dev || created.st_ino != named.st_ino) {
        return false;  // the name no longer leads to our file: leave it alone
    }
    return unlink(path.data()) == 0;
}

std::string readSymbolicLink(const std::string& link) {
    // readlink does not tell whether it cut the text: a result that fills the buffer may be cut, so grow.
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

}  // namespace Qelt::Utils::Platform
