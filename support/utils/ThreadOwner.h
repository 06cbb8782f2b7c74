#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/utils/Semaphore.h"

namespace Qelt::Utils {

// Base of a class that owns one named worker thread running its run(). An owner runs at most one
// thread in its life: start after the thread ended, or after stop, starts nothing new.
class ThreadOwner {
public:
    explicit ThreadOwner(std::string name);
    // Stops and joins the thread; on the worker thread itself, lets the thread go on alone.
    virtual ~ThreadOwner();
    ThreadOwner(const ThreadOwner&) = delete;
    ThreadOwner& operator=(const ThreadOwner&) = delete;

    // Creates and names the thread the first time; does nothing later.
    virtual void start();
    // Clears the running flag and releases the semaphore once; neither wakes nor waits for the thread.
    virtual void stop();
    // Joins the thread unless there is none or it is the calling thread; true when it joined.
    virtual bool join();
    // True from construction until stop.
    virtual bool isRunning() const;

    // The thread's id, or the id of no thread before start.
    std::thread::id getThreadId() const;

protected:
    // The thread body, expected to loop while isRunning.
    virtual void run() = 0;

private:
    std::shared_ptr<std::thread> thread_;
    std::string name_;
    Semaphore semaphore_;
    std::atomic<bool> running_{true};
    mutable std::recursive_mutex lock_;  // guards thread_
};

}  // namespace Qelt::Utils
