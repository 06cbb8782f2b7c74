/*
 * Drives ThreadOwner through a Worker subclass whose run counts entries and calls a supplied body.
 * The tests cover isRunning from construction until stop, and start creating at most one thread
 * over the object's life. They also cover join reporting whether it joined, join and destruction
 * from the worker's own thread, and the system thread name being cut to 15 bytes. A final test
 * checks Semaphore counting.
 */
#include "support/utils/ThreadOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/utils/Semaphore.h"

namespace Qelt::Utils {
namespace {
using namespace std::chrono_literals;

// Runs a given body on its thread and counts how often run was entered.
class Worker : public ThreadOwner {
public:
    explicit Worker(std::function<void(Worker&)> body, std::string name = "worker")
        : ThreadOwner(std::move(name)), body_(std::move(body)) {}
    // stop must come first: a body like loopWhileRunning only returns once isRunning is false, so
    // join alone would wait forever.
    ~Worker() override {
        stop();
        join();
    }

    // Atomic because run increments it on the worker thread while the test reads it on its own.
    std::atomic<int> runs{0};

protected:
    void run() override {
        ++runs;
        body_(*this);
    }

private:
    std::function<void(Worker&)> body_;
};

void loopWhileRunning(Worker& worker) {
    while (worker.isRunning()) {
        std::this_thread::sleep_for(1ms);
    }
}

// Reads the Linux per-thread comm file, which holds the calling thread's kernel name.
std::string currentThreadName() {
    std::string name;
    std::getline(std::ifstream("/proc/thread-self/comm"), name);
    return name;
}

// Before start there is no thread, so the id is the default one and join has nothing to wait for.
TEST(ThreadOwnerTest, IsRunningFromConstructionUntilStop) {
    Worker worker(loopWhileRunning);
    EXPECT_TRUE(worker.isRunning());
    EXPECT_EQ(std::thread::id(), worker.getThreadId());
    EXPECT_FALSE(worker.join()) << "no thread to join yet";
    worker.start();
    EXPECT_TRUE(worker.isRunning());
    worker.stop();
    EXPECT_FALSE(worker.isRunning());
    EXPECT_TRUE(worker.join());
}

// Even after the first thread is joined, start makes no new thread, so run is entered exactly
// once.
TEST(ThreadOwnerTest, SecondStartMakesNoSecondThread) {
    Worker worker([](Worker&) {});
    worker.start();
    const std::thread::id first = worker.getThreadId();
    worker.start();
    EXPECT_EQ(first, worker.getThreadId());
    EXPECT_TRUE(worker.join());
    worker.start();  // after the thread ended and was joined
    EXPECT_EQ(std::thread::id(), worker.getThreadId()) << "a joined thread has no id, and no new one came";
    EXPECT_FALSE(worker.join());
    EXPECT_EQ(1, worker.runs.load());
}

// stop before start leaves isRunning false, so loopWhileRunning returns at once while run is still
// entered.
TEST(ThreadOwnerTest, StopBeforeStartLetsRunEndAtOnce) {
    Worker worker(loopWhileRunning);
    worker.stop();
    worker.start();
    EXPECT_TRUE(worker.join());
    EXPECT_EQ(1, worker.runs.load());
}

// The promise carries join's result out of the worker thread. The five-second wait turns a
// self-join hang into a failure, and the outer join still succeeds.
TEST(ThreadOwnerTest, JoinFromInsideRunReturnsFalseAtOnce) {
    std::promise<bool> joined;
    Worker worker([&joined](Worker& self) {
        self.stop();
        joined.set_value(self.join());
    });
    worker.start();
    auto result = joined.get_future();
    ASSERT_EQ(std::future_status::ready, result.wait_for(5s));
    EXPECT_FALSE(result.get());
    EXPECT_TRUE(worker.join());
}

// The worker's destructor runs on its own thread here. The test only requires that the body
// finishes and the pointer ends up null.
TEST(ThreadOwnerTest, DestroyedOnItsOwnThreadLetsTheThreadGo) {
    std::promise<void> finished;
    std::unique_ptr<Worker> owner;
    owner = std::make_unique<Worker>([&owner, &finished](Worker&) {
        // Destroys the object whose run this is, this closure with it: take what is needed first.
        std::promise<void>& done = finished;
        owner.reset();
        done.set_value();
    });
    owner->start();
    EXPECT_EQ(std::future_status::ready, finished.get_future().wait_for(5s));
    EXPECT_EQ(nullptr, owner);
}

struct NameCase {
    const char* name;
    std::string given;
    std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreadNameTest : public ::testing::TestWithParam<NameCase> {};

// The shared future holds the thread until start has named it, because naming happens after
// creation.
TEST_P(ThreadNameTest, IsShownBySystemCutTo15Bytes) {
    std::promise<std::string> shown;
    std::promise<void> started;
    auto startedFuture = started.get_future().share();
    Worker worker(
        [&shown, startedFuture](Worker&) {
            startedFuture.wait();  // start names the thread after creating it
            shown.set_value(currentThreadName());
        },
        GetParam().given);
    worker.start();
    started.set_value();
    EXPECT_EQ(GetParam().shown, shown.get_future().get());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ThreadNameTest,
    ::testing::Values(NameCase{"Short", "reader", "reader"},
                      NameCase{"Exactly15", "SenvaraReader15", "SenvaraReader15"},
                      NameCase{"Long", "SenvaraClientReaderThread", "SenvaraClientRe"},
                      // 14 ASCII bytes then a two-byte character: the whole character goes.
                      NameCase{"Utf8AtTheCut", "ReaderThread14\xC3\xA9", "ReaderThread14"}),
    [](const auto& info) { return std::string(info.param.name); });

// Default construction starts at 0, release adds one, and release(3) adds three: 0+1+3 gives 4.
TEST(SemaphoreTest, ReleaseAddsToTheCount) {
    Semaphore semaphore;
    EXPECT_EQ(0u, semaphore.count());
    semaphore.release();
    semaphore.release(3);
    EXPECT_EQ(4u, semaphore.count());
    EXPECT_EQ(2u, Semaphore(2).count());
}

}  // namespace
}  // namespace Qelt::Utils
