/*
 * Raises the guarded count and wakes one condition waiter per unit released, while count reads the
 * value under the same lock.
 */
#include "support/utils/Semaphore.h"

namespace Qelt::Utils {

void Semaphore::release(std::size_t n) {
    std::lock_guard<std::mutex> guard(lock_);
    count_ += n;
    for (std::size_t i = 0; i < n; ++i) {
        released_.notify_one();
    }
}

std::size_t Semaphore::count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

}  // namespace Qelt::Utils
