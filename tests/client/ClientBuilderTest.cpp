// Creating a client on a worker thread, against the stand-in runtime at the configured session port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "senvara/ClientBuilder.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/common/FileContents.h"
#include "tests/common/LoopbackSocket.h"
#include "tests/common/RegistrySandbox.h"
#include "tests/common/StandinRuntime.h"

namespace Qelt::Senvara {
namespace {

using State = Client::State;
using Testing::eventBound;
using Testing::StandinRuntime;
using Testing::StateLog;

// The registry of the test names the session port, as an installed runtime's would.
class AsyncCreation : public ::testing::Test {
protected:
    void configurePort(std::uint16_t port) {
        Testing::writeFile(
            registry_.localMachine() / "SOFTWARE" / "Qelt" / "QeltSenvara" / "Config" / "values.json",
            R"({"sessionListenPort": {"type": "REG_DWORD", "data": )" + std::to_string(port) + "}}");
    }

    std::string notValidText(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::logic_error& error) {
            return error.what();
        }
        return "no exception";
    }

    Testing::RegistrySandbox registry_;
    std::shared_ptr<StateLog> states_ = std::make_shared<StateLog>();
};

std::size_t threadCount() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST_F(AsyncCreation, HandsOverAPausedClientOnce) {
    StandinRuntime runtime({"--expect-name", "asyncTest"});
    configurePort(static_cast<std::uint16_t>(runtime.port()));
    auto builder = startClientAsync("asyncTest", Testing::recordInto(states_));
    EXPECT_TRUE(builder->valid());
    builder->wait();
    // The worker marks itself done just after it fulfils the promise that wait sees.
    const auto deadline = std::chrono::steady_clock::now() + eventBound;
    while (!builder->isReady() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(builder->isReady());
    std::unique_ptr<Client> client = builder->get();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->getClientState(), State::PAUSED);
    EXPECT_EQ(client->getThreadId(), std::thread::id()) << "no reader before startClient";
    EXPECT_FALSE(builder->valid());
    EXPECT_FALSE(builder->isReady());
    EXPECT_EQ(notValidText([&] { builder->wait(); }), "Not valid");
    EXPECT_EQ(notValidText([&] { builder->get(); }), "Not valid");
    // The client works: its subscriptions reach the runtime, and its STOP when it goes.
    ASSERT_EQ(client->startClient(), Client::Result::SUCCESS);
    EXPECT_TRUE(Testing::waitForLine(runtime, "sent SubscriptionResultList 0"));
    client.reset();
    EXPECT_TRUE(Testing::waitForLine(runtime, "received STOP"));
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    EXPECT_THAT(states_->items(), ::testing::ElementsAre(State::RUNNING));
}

TEST_F(AsyncCreation, RethrowsTheErrorThatPreventedTheClient) {
    StandinRuntime runtime({"--on-connect", "reject", "--reason", "Preconditions not met to execute action"});
    configurePort(static_cast<std::uint16_t>(runtime.port()));
    auto builder = startClientAsync("asyncTest", Testing::recordInto(states_));
    try {
        builder->get();
        FAIL() << "no exception";
    } catch (const Abi::HandshakeError& error) {
        EXPECT_STREQ(error.what(), "Preconditions not met to execute action");
    }
    EXPECT_FALSE(builder->valid());
    EXPECT_EQ(notValidText([&] { builder->get(); }), "Not valid");
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

// The empty callback is noticed only once connected, and the connection is closed again.
TEST_F(AsyncCreation, EmptyStateCallbackFailsAfterConnecting) {
    StandinRuntime runtime({});
    configurePort(static_cast<std::uint16_t>(runtime.port()));
    auto builder = startClientAsync("asyncTest", nullptr);
    try {
        builder->get();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "invalid parameters, nullptr cannot be supplied as onStateChange for client");
    }
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "sent READY"), 1u);
    // The connection's STOP leaves through a socket that closes right after it with a 1 ms linger, on a
    // link only just made: the runtime may not see it (the scripted-transport tests count it), and may
    // have to be stopped.
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish(std::chrono::seconds(2))));
}

// Nobody takes the client: the worker makes it and destroys it, and leaves no thread behind.
TEST_F(AsyncCreation, AbandonedHandleStillConnectsAndLeavesNoThread) {
    StandinRuntime runtime({});
    configurePort(static_cast<std::uint16_t>(runtime.port()));
    // The log modules' appender threads stay for the process's life: have them before counting.
    SharedLog::getLogger(clientLogModule, logFileName);
    SharedLog::getLogger(abiLogModule, logFileName);
    const std::size_t threadsBefore = threadCount();
    startClientAsync("asyncTest", Testing::recordInto(states_)).reset();
    EXPECT_TRUE(Testing::waitForLine(runtime, "sent READY"));
    const auto deadline = std::chrono::steady_clock::now() + eventBound;
    while (threadCount() > threadsBefore && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(threadCount(), threadsBefore) << "the worker or the connection's threads are still there";
    // As above, the STOP of a connection destroyed right after it was made may not arrive.
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish(std::chrono::seconds(2))));
    EXPECT_TRUE(states_->items().empty());
}

// The one case that sits through the handshake's 5000 ms receive.
TEST_F(AsyncCreation, NoRuntimeListeningIsAHandshakeError) {
    std::uint16_t port = 0;
    {
        const auto listener = Testing::LoopbackSocket::listening();
        port = listener.port();
    }
    configurePort(port);
    auto builder = startClientAsync("asyncTest", Testing::recordInto(states_));
    EXPECT_FALSE(builder->isReady());
    try {
        builder->get();
        FAIL() << "no exception";
    } catch (const Abi::HandshakeError& error) {
        EXPECT_STREQ(
            error.what(),
            "No response from Qelt Senvara Runtime. Make sure Qelt Senvara is installed and running.");
    }
    EXPECT_EQ(notValidText([&] { builder->get(); }), "Not valid");
}

}  // namespace
}  // namespace Qelt::Senvara
