/*
 * Turns inotify notifications on a key directory tree into a yes or no answer on whether the tree
 * changed, with an eventfd that can break a blocked wait from another thread. The calls fit
 * together as follows: watch a directory, block in waitForChangeOr, drain with takeChanges, then
 * call watch again to cover keys added since. poll only reports readiness, so pending
 * notifications must be taken and a set WakeEvent reset before the next wait, or it returns at
 * once.
 */
#include "support/platform/RegistryWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "support/platform/RegistryStore.h"

namespace Qelt::Utils::Platform {
namespace {

// Entry events report keys and value files appearing or vanishing, IN_CLOSE_WRITE a file rewritten
// in place, and the self events the watched directory itself going away.
constexpr std::uint32_t watchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// A value changed (the values file was replaced, written, or removed), a key was added or removed,
// or notifications were lost. The store's own temporary files do not count.
bool isChange(std::uint32_t mask, std::string_view name) {
    const std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    // Lost notifications or a watched directory removed or moved always count, since the tree's
    // state is then unknown.
    if ((mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        return true;
    }
    // For a subdirectory, any creation, removal or move means a key was added or removed.
    if ((mask & IN_ISDIR) != 0) {
        return (mask & entryEvents) != 0;
    }
    // A plain file counts only when it is the values file, which also catches a temporary file
    // renamed onto it (IN_MOVED_TO with that name), while events on the temporary name itself are
    // ignored.
    return name == registryValuesFileName && (mask & (entryEvents | IN_CLOSE_WRITE)) != 0;
}

}  // namespace

std::unique_ptr<WakeEvent> WakeEvent::create() {
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<WakeEvent>(new WakeEvent(descriptor));
}

bool WakeEvent::set() {
    if (!descriptor_.isOpen()) {
        errno = EBADF;
        return false;
    }
    const std::uint64_t one = 1;
    ssize_t result;
    while ((result = write(descriptor_.get(), &one, sizeof one)) < 0 && errno == EINTR) {
    }
    return result == sizeof one;
}

// Reading an eventfd returns its counter and sets it to zero; EAGAIN means the counter was already
// zero, which counts as success.
bool WakeEvent::reset() {
    if (!descriptor_.isOpen()) {
        errno = EBADF;
        return false;
    }
    std::uint64_t count = 0;
    ssize_t result;
    while ((result = read(descriptor_.get(), &count, sizeof count)) < 0 && errno == EINTR) {
    }
    return result == sizeof count || (result < 0 && errno == EAGAIN);
}

bool WakeEvent::close() {
    return descriptor_.close();
}

std::unique_ptr<RegistryTreeWatch> RegistryTreeWatch::create() {
    const int descriptor = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<RegistryTreeWatch>(new RegistryTreeWatch(descriptor));
}

bool RegistryTreeWatch::watch(const std::filesystem::path& directory) {
    if (!descriptor_.isOpen()) {
        errno = EBADF;
        return false;
    }
    if (inotify_add_watch(descriptor_.get(), directory.c_str(), watchedEvents | IN_ONLYDIR) < 0) {
        return false;
    }
    std::error_code error;
    // Errors during the walk end it or skip an entry without failing watch; adding a watch to a
    // directory already watched keeps it watched.
    for (std::filesystem::recursive_directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        // A key that vanishes meanwhile is simply not watched.
        if (entry->is_directory(error) && !entry->is_symlink(error)) {
            inotify_add_watch(descriptor_.get(), entry->path().c_str(), watchedEvents | IN_ONLYDIR);
        }
        error.clear();
    }
    return true;
}

bool RegistryTreeWatch::takeChanges(bool& changed) {
    changed = false;
    if (!descriptor_.isOpen()) {
        errno = EBADF;
        return false;
    }
    // Room for 16 events whose names have the longest allowed length.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (true) {
        const ssize_t count = read(descriptor_.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            // EAGAIN means the queue is drained, the normal end; any other error fails.
            return errno == EAGAIN;
        }
        for (ssize_t offset = 0; offset < count;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            // The name follows the header, padded with nulls to event.len bytes.
            const char* name = buffer + offset + sizeof(inotify_event);
            changed = isChange(event.mask, std::string_view(name, strnlen(name, event.len))) || changed;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

RegistryTreeWatch::WaitResult RegistryTreeWatch::waitForChangeOr(const WakeEvent& wake) const {
    pollfd descriptors[2] = {{descriptor_.get(), POLLIN, 0}, {wake.descriptor_.get(), POLLIN, 0}};
    while (true) {
        const int result = poll(descriptors, 2, -1);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            return WaitResult::failed;
        }
        // The watch is checked before the wake event, so pending notifications are reported first.
        if ((descriptors[0].revents & POLLIN) != 0) {
            return WaitResult::changed;
        }
        if ((descriptors[1].revents & POLLIN) != 0) {
            return WaitResult::woken;
        }
        // POLLERR, POLLHUP or POLLNVAL without data: the descriptors are no longer usable.
        errno = EBADF;
        return WaitResult::failed;
    }
}

bool RegistryTreeWatch::close() {
    return descriptor_.close();
}

}  // namespace Qelt::Utils::Platform
