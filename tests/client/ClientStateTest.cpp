// The client's state machine, its refusals and its failure paths, over transports that fail on demand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "senvara/Client.h"
#include "senvara/NerimConnection.h"
#include "support/errors/Errors.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/client/ScriptedTransports.h"
#include "tests/common/LogCapture.h"

namespace Qelt::Senvara {
namespace {

using Abi::MessageType;
using State = Client::State;
using Result = Client::Result;
using ::testing::ElementsAre;
using Testing::eventBound;
using ::testing::HasSubstr;
using Testing::LogCapture;
using Testing::ScriptedArrival;
using Testing::TransportScript;

class ClientStates : public ::testing::Test {
protected:
    std::unique_ptr<Client> makeClient() {
        return makeClient([this](State state) { states_.push_back(state); });
    }
    std::unique_ptr<Client> makeClient(std::function<void(State)> onStateChange) {
        auto connection =
            std::make_unique<NerimConnection>(Testing::makeScriptedChannel(script_), currentAbiVersion());
        return std::make_unique<Client>(std::move(connection), std::move(onStateChange));
    }
    static semver::version currentAbiVersion() { return Abi::currentAbiVersion; }

    std::shared_ptr<TransportScript> script_ = std::make_shared<TransportScript>();
    std::vector<State> states_;  // the state callback runs on this thread in these tests
};

// Both construction attempts must throw `invalid_argument`, and each logs one warning, so the
// capture must hold exactly two warnings in construction order.
TEST_F(ClientStates, ConstructorRefusesAMissingConnectionBeforeAMissingCallback) {
    LogCapture log(clientLogModule);
    try {
        // With both arguments null, the message names only the connection, which shows that the
        // connection is checked before the callback.
        Client client(nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid parameters, no connection");
    }
    // A real connection is supplied here so that the missing callback is the only fault left to
    // report.
    auto connection =
        std::make_unique<NerimConnection>(Testing::makeScriptedChannel(script_), currentAbiVersion());
    try {
        Client client(std::move(connection), nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "invalid parameters, nullptr cannot be supplied as onStateChange for client");
    }
    // `ElementsAre` fails on any extra warning, so the second construction must log only the
    // callback warning and not a connection warning as well.
    EXPECT_THAT(log.messagesAt(log4cplus::WARN_LOG_LEVEL),
                ElementsAre("A connection was not passed to the client.",
                            "Nullptr given to client for onStateChange callback"));
}

// A fresh client starts `PAUSED`, refuses the calls that need a running reader, and still accepts
// callback registration.
TEST_F(ClientStates, NewClientIsPausedAndRefusesWhatNeedsRunning) {
    auto client = makeClient();
    EXPECT_EQ(client->getClientState(), State::PAUSED);
    EXPECT_EQ(client->pauseClient(), Result::NOT_RUNNING);
    EXPECT_EQ(client->startDataRecord([](std::shared_ptr<Abi::DataVaultResult>) {}), Result::NOT_RUNNING);
    // A null handler yields `FAILED` even while paused, so the argument is checked before the
    // state.
    EXPECT_EQ(client->startDataRecord(nullptr), Result::FAILED);
    EXPECT_EQ(client->stopDataRecord(), Result::NOT_RUNNING);
    // Registering a callback does not depend on the client running: a null one fails and a real
    // one succeeds while paused.
    EXPECT_EQ(client->registerCallback<Abi::HeartRate>(nullptr), Result::FAILED);
    EXPECT_EQ(client->registerCallback<Abi::HeartRate>([](std::shared_ptr<Abi::HeartRate>) {}),
              Result::SUCCESS);
    // Construction neither reports a state nor sends anything; the callback and the transport both
    // stay silent.
    EXPECT_TRUE(states_.empty());
    EXPECT_TRUE(script_->sentTypes().empty());
}

// After disconnect, every state-dependent call answers `DISCONNECTED`, including a second
// disconnect, and the client never moves out of that state.
TEST_F(ClientStates, EveryOperationAfterDisconnectIsRefused) {
    auto client = makeClient();
    ASSERT_EQ(client->disconnectClient(), Result::SUCCESS);
    EXPECT_EQ(client->startClient(), Result::DISCONNECTED);
    EXPECT_EQ(client->pauseClient(), Result::DISCONNECTED);
    EXPECT_EQ(client->disconnectClient(), Result::DISCONNECTED);
    EXPECT_EQ(client->setSubscriptions(Abi::SubscriptionList()), Result::DISCONNECTED);
    EXPECT_EQ(client->startDataRecord([](std::shared_ptr<Abi::DataVaultResult>) {}), Result::DISCONNECTED);
    // A null handler still gets `FAILED` rather than `DISCONNECTED`, so argument checks come
    // before the state check in this state too.
    EXPECT_EQ(client->startDataRecord(nullptr), Result::FAILED);
    EXPECT_EQ(client->stopDataRecord(), Result::DISCONNECTED);
    EXPECT_EQ(client->registerCallback<Abi::HeartRate>([](std::shared_ptr<Abi::HeartRate>) {}),
              Result::DISCONNECTED);
    EXPECT_EQ(client->registerCallback<Abi::HeartRate>(nullptr), Result::FAILED);
    EXPECT_EQ(client->getClientState(), State::DISCONNECTED);
    // Only the one disconnect is reported; none of the refused calls adds a state.
    EXPECT_THAT(states_, ElementsAre(State::DISCONNECTED));
}

// The client lives in an inner scope so that its destruction, and the `STOP` sent then, happens
// before the sent messages are checked.
TEST_F(ClientStates, NormalDisconnectSendsTwoStops) {
    {
        auto client = makeClient();
        ASSERT_EQ(client->startClient(), Result::SUCCESS);
        // A second start answers `ALREADY_RUNNING` and sends nothing, because only one
        // `SubscriptionList` appears below.
        EXPECT_EQ(client->startClient(), Result::ALREADY_RUNNING);
        ASSERT_EQ(client->disconnectClient(), Result::SUCCESS);
    }
    // `startClient` sends the subscription list, `disconnectClient` sends one control signal, and
    // destruction sends a second control signal.
    EXPECT_THAT(script_->sentTypes(),
                ElementsAre(MessageType::SubscriptionList, MessageType::ModuleControlSignal,
                            MessageType::ModuleControlSignal));
    EXPECT_THAT(states_, ElementsAre(State::RUNNING, State::DISCONNECTED));
}

// `reset` destroys the never-started client at once, and that destruction alone sends one control
// signal without reporting any state.
TEST_F(ClientStates, NeverStartedClientSendsOneStopWhenDestroyed) {
    makeClient().reset();
    EXPECT_THAT(script_->sentTypes(), ElementsAre(MessageType::ModuleControlSignal));
    EXPECT_TRUE(states_.empty());
}

// A failed send in startClient used to leave the client RUNNING without a reader, answering
// ALREADY_RUNNING for ever.
TEST_F(ClientStates, StartClientWhoseSendFailsStaysStartable) {
    auto client = makeClient();
    // Every send through the scripted channel now throws, so `startClient`'s send fails.
    script_->set(&TransportScript::failSends, true);
    EXPECT_THROW(client->startClient(), Abi::TransportError);
    EXPECT_EQ(client->getClientState(), State::PAUSED);
    // A second failing start must also throw rather than answer `ALREADY_RUNNING`, which proves
    // the failed attempt left no running state behind.
    EXPECT_THROW(client->startClient(), Abi::TransportError);
    script_->set(&TransportScript::failSends, false);
    EXPECT_EQ(client->startClient(), Result::SUCCESS);
    EXPECT_EQ(client->getClientState(), State::RUNNING);
    // Only the successful start is reported; neither failed attempt invoked the callback.
    EXPECT_THAT(states_, ElementsAre(State::RUNNING));
}

// A failed send in pauseClient used to leave the client PAUSED without reporting it.
TEST_F(ClientStates, PauseClientWhoseSendFailsStaysRunning) {
    auto client = makeClient();
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    script_->set(&TransportScript::failSends, true);
    // The failed pause throws `TransportError`, and the state check that follows shows the client
    // still `RUNNING`.
    EXPECT_THROW(client->pauseClient(), Abi::TransportError);
    EXPECT_EQ(client->getClientState(), State::RUNNING);
    script_->set(&TransportScript::failSends, false);
    EXPECT_EQ(client->pauseClient(), Result::SUCCESS);
    EXPECT_EQ(client->getClientState(), State::PAUSED);
    // `PAUSED` is reported only by the pause whose send succeeded.
    EXPECT_THAT(states_, ElementsAre(State::RUNNING, State::PAUSED));
}

// A failed STOP used to skip dropping the callbacks and reporting the new state.
TEST_F(ClientStates, DisconnectWhoseStopFailsFinishesItsCleanupThenThrows) {
    auto client = makeClient();
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    script_->set(&TransportScript::failSends, true);
    // Disconnect throws the send error only after it has set and reported `DISCONNECTED`.
    EXPECT_THROW(client->disconnectClient(), Abi::TransportError);
    EXPECT_EQ(client->getClientState(), State::DISCONNECTED);
    EXPECT_THAT(states_, ElementsAre(State::RUNNING, State::DISCONNECTED));
    // A repeated disconnect is refused by state and does not try to send again.
    EXPECT_EQ(client->disconnectClient(), Result::DISCONNECTED);
}

// ~Client wakes the reader and ~NerimConnection sends STOP; either may throw, neither may leave a
// destructor, and a reader that was not woken must not keep the destructor waiting for ever.
TEST_F(ClientStates, DestructorsLogAFailedWakeUpAndAFailedStop) {
    // The loop shares one log capture and one script across both passes, so each warning pattern
    // below is counted over both clients.
    LogCapture log(clientLogModule);
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "never started");
        auto client = makeClient();
        if (started) {
            ASSERT_EQ(client->startClient(), Result::SUCCESS);
            // Waiting until the reader is blocked in its receive means destruction has to wake it,
            // which exercises the wake-up failure.
            ASSERT_TRUE(script_->waitUntil(&TransportScript::waits, 1, eventBound))
                << "the reader never waited";
        }
        script_->set(&TransportScript::failWakeUps, true);
        script_->set(&TransportScript::failSends, true);
        // Exceptions must not escape the destructors, because destructors are implicitly
        // `noexcept` and an escaping exception would call `std::terminate`.
        Testing::destroyWithinBound(client);
        // The failures are switched off again so that the next pass's start can send.
        script_->set(&TransportScript::failWakeUps, false);
        script_->set(&TransportScript::failSends, false);
    }
    const auto warnings = log.messagesAt(log4cplus::WARN_LOG_LEVEL);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) {
                                // The prefix must sit at position 0 because the logged error text
                                // follows it; two matches across the two passes are expected.
                                return line.find("Could not wake the reader while destroying the client: ") ==
                                       0;
                            }),
              2);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) {
                                return line.find("Could not send STOP to the runtime: ") == 0;
                            }),
              2);
}

// What the reader's receive yields at the very moment disconnectClient wakes it.
enum class AtDisconnect { StopFromTheRuntime, LostConnection };

// Supplies the readable name used both in failure output and in the generated test names.
const char* nameOf(AtDisconnect arrival) {
    return arrival == AtDisconnect::StopFromTheRuntime ? "StopFromTheRuntime" : "LostConnection";
}

// gtest finds `PrintTo` by argument-dependent lookup, so parameters print by name instead of as
// raw bytes.
void PrintTo(AtDisconnect arrival, std::ostream* os) {
    *os << nameOf(arrival);
}

// Inherits the fixture, so `makeClient` and `script_` work here, with one instance per parameter
// value.
class DisconnectRace : public ClientStates, public ::testing::WithParamInterface<AtDisconnect> {};

// The reader's STOP or lost connection used to report DISCONNECTED a second time.
TEST_P(DisconnectRace, DisconnectedIsReportedOnce) {
    // The states go into a separate shared log because the reader thread may report here, while
    // `states_` assumes reports on the test thread.
    auto states = std::make_shared<Testing::StateLog>();
    auto client = makeClient(Testing::recordInto(states));
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(script_->waitUntil(&TransportScript::waits, 1, eventBound)) << "the reader never waited";
    // Arms what the reader's receive yields on its next wake-up: either a `STOP` from the runtime
    // or a thrown `NotConnectedError`, so the reader sees the end just as `disconnectClient` wakes
    // it.
    script_->setOnWake(GetParam() == AtDisconnect::StopFromTheRuntime
                           ? Testing::arrivalOf(Abi::ModuleControlSignal(Abi::ModuleSignal::STOP))
                           : ScriptedArrival([]() -> ScriptedArrival::result_type {
                                 throw Abi::NotConnectedError("scripted loss of the runtime");
                             }));
    // Both the disconnect and the reader's own arrival mark the end, yet `DISCONNECTED` must
    // appear only once below.
    ASSERT_EQ(client->disconnectClient(), Result::SUCCESS);
    Testing::destroyWithinBound(client);
    // Confirms the armed arrival was actually consumed, so the race really happened rather than
    // the reader exiting some other way.
    EXPECT_TRUE(script_->onWakeTaken()) << "the woken reader did not see the arrival";
    EXPECT_THAT(states->items(), ElementsAre(State::RUNNING, State::DISCONNECTED));
}

// The name generator turns each parameter into its enum name, giving test names such as
// `DisconnectRace/DisconnectedIsReportedOnce/LostConnection`.
INSTANTIATE_TEST_SUITE_P(ScriptedTransports, DisconnectRace,
                         ::testing::Values(AtDisconnect::StopFromTheRuntime, AtDisconnect::LostConnection),
                         [](const ::testing::TestParamInfo<AtDisconnect>& info) {
                             return std::string(nameOf(info.param));
                         });

// Another thread may destroy a client while its reader runs the state callback: the destructor joins
// the reader. That used to be logged as a destruction from inside the state callback.
TEST_F(ClientStates, DestroyedWhileTheReaderRunsTheStateCallbackLogsNoError) {
    // The promise tells the test thread that the reader has entered the callback and is now parked
    // in it.
    std::promise<void> entered;
    std::future<void> callbackRuns = entered.get_future();
    const std::shared_ptr<TransportScript> script = script_;
    // `entered` is captured by reference because it outlives the client, and the script by a
    // copied `shared_ptr`.
    auto client = makeClient([&entered, script](State state) {
        if (state == State::DISCONNECTED) {
            entered.set_value();
            // Until the destructor, on another thread, has woken the reader.
            script->waitUntil(&TransportScript::wakeUps, 2, eventBound);
        }
    });
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(script_->waitUntil(&TransportScript::waits, 1, eventBound)) << "the reader never waited";
    // `STOP` arrives through a manual wake, so the reader rather than `disconnectClient` reports
    // `DISCONNECTED` and runs the callback on its own thread.
    script_->setOnWake(Testing::arrivalOf(Abi::ModuleControlSignal(Abi::ModuleSignal::STOP)));
    script_->wake();
    ASSERT_EQ(callbackRuns.wait_for(eventBound), std::future_status::ready) << "no STOP reported";
    // The capture starts only after the callback has entered, so only messages logged during
    // destruction are checked.
    LogCapture log(clientLogModule);
    // The destructor runs on the test thread while the reader sits in the callback; its wake-up
    // releases the callback so the reader can be joined.
    Testing::destroyWithinBound(client);
    EXPECT_THAT(log.errors(), ::testing::IsEmpty());
}

// Unlike start, pause and disconnect, the data-vault calls do not throw on a failed send; they
// return `FAILED` and log a warning.
TEST_F(ClientStates, DataVaultCallsReportFailedWhenTheSendThrows) {
    auto client = makeClient();
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    EXPECT_EQ(client->startDataRecord([](std::shared_ptr<Abi::DataVaultResult>) {}), Result::SUCCESS);
    EXPECT_EQ(client->stopDataRecord(), Result::SUCCESS);
    // Capture begins after the successful round, so only the two failed calls' warnings are
    // expected.
    LogCapture log(clientLogModule);
    script_->set(&TransportScript::failSends, true);
    EXPECT_EQ(client->startDataRecord([](std::shared_ptr<Abi::DataVaultResult>) {}), Result::FAILED);
    EXPECT_EQ(client->stopDataRecord(), Result::FAILED);
    script_->set(&TransportScript::failSends, false);
    EXPECT_THAT(log.messagesAt(log4cplus::WARN_LOG_LEVEL),
                ElementsAre("Error starting dataVault record, failed to send requests.",
                            "Error stopping dataVault record, failed to send requests."));
}

// While paused, `setSubscriptions` succeeds but only stores the list.
TEST_F(ClientStates, SubscriptionsAreSentOnlyWhileRunning) {
    auto client = makeClient();
    Abi::SubscriptionList list;
    list.getSubscriptions().push_back(Abi::Subscription::forType<Abi::CognitiveLoad>());
    ASSERT_EQ(client->setSubscriptions(list), Result::SUCCESS);
    // Nothing is sent yet, which shows that a paused set does not reach the transport.
    EXPECT_TRUE(script_->sentTypes().empty());
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_EQ(client->setSubscriptions(list), Result::SUCCESS);
    ASSERT_EQ(client->pauseClient(), Result::SUCCESS);
    ASSERT_EQ(client->setSubscriptions(list), Result::SUCCESS);
    // Three lists and no control signal: the start and the running set send one each, and since a
    // paused set sends nothing, the third comes from `pauseClient`.
    EXPECT_THAT(script_->sentTypes(),
                ElementsAre(MessageType::SubscriptionList, MessageType::SubscriptionList,
                            MessageType::SubscriptionList));
    EXPECT_THAT(states_, ElementsAre(State::RUNNING, State::PAUSED));
}

}  // namespace
}  // namespace Qelt::Senvara
