#pragma once

#include <utility>

namespace Qelt::Utils::Platform {

// Owns one file descriptor and closes it at the end.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.take()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            descriptor_ = other.take();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Gives up ownership without closing.
    int take() { return std::exchange(descriptor_, -1); }

    // Closes now; false (with errno) when closing reports an error. The descriptor is released either
    // way, since retrying a failed close could close a descriptor that another thread has just opened.
    bool close();

private:
    int descriptor_;
};

}  // namespace Qelt::Utils::Platform
