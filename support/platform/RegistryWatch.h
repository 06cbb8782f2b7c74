#pragma once

#include <filesystem>
#include <memory>

#include "support/platform/FileDescriptor.h"

// Change notification for the file-backed registry: inotify on a key's directory tree, and an
// eventfd that wakes the waiting thread when the watch is to stop.
namespace Qelt::Utils::Platform {

// A signal that stays set until reset.
class WakeEvent {
public:
    // Nothing when the system refuses; errno then tells why.
    static std::unique_ptr<WakeEvent> create();

    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;
    ~WakeEvent() = default;

    bool set();
    bool reset();
    // Releases the descriptor; false (with errno) when closing reports an error.
    bool close();

private:
    friend class RegistryTreeWatch;
    explicit WakeEvent(int descriptor) : descriptor_(descriptor) {}

    FileDescriptor descriptor_;
};

// Watches a key and every key below it for added or removed keys and changed values.
class RegistryTreeWatch {
public:
    enum class WaitResult { changed, woken, failed };

    static std::unique_ptr<RegistryTreeWatch> create();

    RegistryTreeWatch(const RegistryTreeWatch&) = delete;
    RegistryTreeWatch& operator=(const RegistryTreeWatch&) = delete;
    ~RegistryTreeWatch() = default;

    // Watches directory and the directories below it. Called again after a change, it also
    // covers keys added since; directories already watched stay watched.
    bool watch(const std::filesystem::path& directory);

    // Takes the pending notifications; changed tells whether one of them added or removed a key
    // or changed a value (the store's own temporary files do not count). False when reading fails.
    bool takeChanges(bool& changed);

    // Blocks until a notification is pending or wake is set (notifications are reported first).
    WaitResult waitForChangeOr(const WakeEvent& wake) const;

    bool close();

private:
    explicit RegistryTreeWatch(int descriptor) : descriptor_(descriptor) {}

    FileDescriptor descriptor_;
};

}  // namespace Qelt::Utils::Platform
