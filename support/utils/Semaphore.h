#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Qelt::Utils {

// A counter that wakes one waiter per unit released.
class Semaphore {
public:
    explicit Semaphore(std::size_t count = 0) : count_(count) {}
    virtual ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void release(std::size_t n = 1);
    std::size_t count() const;

private:
    std::size_t count_;
    mutable std::mutex lock_;  // guards count_
    std::condition_variable released_;
};

}  // namespace Qelt::Utils
