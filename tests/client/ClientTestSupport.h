#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "abi/messages/Subscriptions.h"
#include "senvara/Client.h"
#include "tests/common/StandinRuntime.h"

namespace Qelt::Testing {

// Every wait of the client tests ends by this bound at the latest; reaching it fails the test.
inline constexpr std::chrono::seconds eventBound{20};

// What a callback received, and on which threads, for the test thread to wait on.
template <typename Item>
class Received {
public:
    void add(Item item) {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(std::move(item));
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }

    // False when fewer than `count` items arrived within the bound.
    bool waitForCount(std::size_t count, std::chrono::milliseconds bound = eventBound) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, bound, [&] { return items_.size() >= count; });
    }
    bool waitFor(const std::function<bool(const std::vector<Item>&)>& condition,
                 std::chrono::milliseconds bound = eventBound) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, bound, [&] { return condition(items_); });
    }

    std::vector<Item> items() const {
        std::lock_guard<std::mutex> guard(lock_);
        return items_;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard<std::mutex> guard(lock_);
        return threads_;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> guard(lock_);
        return items_.size();
    }

private:
    mutable std::mutex lock_;  // guards items_ and threads_; callbacks add from the reader thread
    std::condition_variable changed_;
    std::vector<Item> items_;
    std::vector<std::thread::id> threads_;
};

using StateLog = Received<Senvara::Client::State>;

// Destroys the client on a helper thread and fails, instead of hanging, when that does not end.
inline void destroyWithinBound(std::unique_ptr<Senvara::Client>& client) {
    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    std::thread([owned = std::move(client), destroyed = std::move(destroyed)]() mutable {
        owned.reset();
        destroyed.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(eventBound), std::future_status::ready)
        << "the client's destructor did not return";
}

inline std::function<void(Senvara::Client::State)> recordInto(const std::shared_ptr<StateLog>& log) {
    return [log](Senvara::Client::State state) { log->add(state); };
}

inline Senvara::Abi::SubscriptionList subscriptionsOf(
    std::initializer_list<std::pair<Senvara::Abi::MessageType, std::string>> types) {
    Senvara::Abi::SubscriptionList list;
    for (const auto& [type, range] : types) {
        list.getSubscriptions().emplace_back(type, Senvara::Abi::SensorInfo(), "",
                                             Senvara::Abi::MessageVersionSemantic(range));
    }
    return list;
}

// The runtime's event lines that begin with the prefix, in order.
inline std::vector<std::string> linesStartingWith(const StandinRuntime& runtime, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(runtime.output())) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

inline std::size_t countLinesStartingWith(const StandinRuntime& runtime, const std::string& prefix) {
    return linesStartingWith(runtime, prefix).size();
}

// Waits until `count` event lines begin with the prefix.
inline bool waitForLines(const StandinRuntime& runtime, const std::string& prefix, std::size_t count,
                         std::chrono::milliseconds bound = eventBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (countLinesStartingWith(runtime, prefix) < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline bool waitForLine(const StandinRuntime& runtime, const std::string& line) {
    return runtime.waitForLine(line, eventBound);
}

// The runtime ended by itself (finish) or was stopped (stop) without finding a fault in what the
// client sent.
inline ::testing::AssertionResult servedCleanly(const StandinExit& exit) {
    if (exit.exited && exit.exitStatus == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "stand-in runtime: exit status " << exit.exitStatus << ", signal "
                                         << exit.signal << ", errors: " << exit.errors << "\noutput:\n"
                                         << exit.output;
}

}  // namespace Qelt::Testing
