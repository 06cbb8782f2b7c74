/*
 * Runs a subclass's run() on one lazily created worker thread, which is held by a shared pointer
 * under a recursive lock. stop only clears the flag that run is expected to poll. join copies the
 * pointer under the lock and then waits outside it, so the lock is never held while waiting. The
 * destructor stops, then joins.
 */
#include "support/utils/ThreadOwner.h"

#include "support/utils/ThreadNaming.h"

namespace Qelt::Utils {

ThreadOwner::ThreadOwner(std::string name) : name_(std::move(name)) {}

ThreadOwner::~ThreadOwner() {
    stop();
    if (!join()) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Destroyed by its own worker: a joinable std::thread would end the process when destroyed.
        if (thread_ && thread_->joinable() && thread_->get_id() == std::this_thread::get_id()) {
            thread_->detach();
        }
    }
}

void ThreadOwner::start() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (thread_) {
        return;
    }
    // The thread calls run() through this, so it depends on the object staying alive until the
    // thread body returns.
    thread_ = std::make_shared<std::thread>([this] { run(); });
    setThreadName(thread_->native_handle(), name_);
}

void ThreadOwner::stop() {
    running_.store(false);
    semaphore_.release(1);
}

bool ThreadOwner::join() {
    std::shared_ptr<std::thread> thread;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        thread = thread_;
    }
    // Joining the calling thread or a thread that is no longer joinable would throw
    // std::system_error, so both cases return false instead.
    if (!thread || thread->get_id() == std::this_thread::get_id() || !thread->joinable()) {
        return false;
    }
    thread->join();
    return true;
}

bool ThreadOwner::isRunning() const {
    return running_.load();
}

std::thread::id ThreadOwner::getThreadId() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return thread_ ? thread_->get_id() : std::thread::id();
}

}  // namespace Qelt::Utils
