/*
 * Replaces a file's content by writing it to an exclusively created temporary file beside the
 * target, flushing it and renaming it over the target; replaceFile only opens the parent directory
 * and passes on to replaceFileIn.
 */
#include "support/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>
#include <sstream>

#include "support/platform/FileDescriptor.h"

namespace Qelt::Utils::Platform {
namespace {

// Retries after short writes and after EINTR; any other error returns false with errno set.
bool writeAll(int file, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(file, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    std::ostringstream text;
    // The process id, a counter shared by the process's threads and a random number make clashes
    // with other writers unlikely.
    text << '.' << name << '.' << getpid() << '.' << counter++ << '.' << std::hex << random();
    return text.str();
}

}  // namespace

int replaceFileIn(int directory, const std::string& name, const std::string& content) {
    std::string temporary;
    FileDescriptor file;
    // Only EEXIST, a name already taken, leads to another of the 16 tries.
    for (int attempt = 0; attempt < 16 && !file.isOpen(); ++attempt) {
        temporary = temporaryName(name);
        file = FileDescriptor(
            openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.isOpen() && errno != EEXIST) {
            break;
        }
    }
    if (!file.isOpen()) {
        return errno;
    }
    struct stat existing {};
    // Copies the old file's mode bits; a new file keeps what 0666 and the umask give.
    if (fstatat(directory, name.c_str(), &existing, 0) == 0) {
        fchmod(file.get(), existing.st_mode & 07777);
    }
    int error = 0;
    // Flushing before the rename keeps a crash from leaving the name on incomplete content.
    if (!writeAll(file.get(), content) || fsync(file.get()) != 0) {
        error = errno;
    }
    if (!file.close() && error == 0) {
        error = errno;
    }
    if (error == 0 && renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlinkat(directory, temporary.c_str(), 0);
        return error;
    }
    fsync(directory);
    return 0;
}

int replaceFile(const std::string& path, const std::string& content) {
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    // A path such as "logs/" has an empty file name, so there is nothing to replace.
    if (name.empty() || name == "." || name == "..") {
        return EISDIR;
    }
    const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
    const FileDescriptor directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isOpen()) {
        return errno;
    }
    return replaceFileIn(directory.get(), name, content);
}

}  // namespace Qelt::Utils::Platform
