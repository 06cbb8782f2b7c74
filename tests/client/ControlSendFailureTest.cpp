// A control message that the runtime does not take within its time-out fails the client operation that
// sent it, over a real data channel whose runtime end stops reading.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "abi/messages/DataVaultMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/DataChannelBuilder.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"
#include "senvara/Client.h"
#include "senvara/NerimConnection.h"
#include "support/utils/Uuid.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/FullQueue.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace Qelt::Senvara {
namespace {

using namespace std::chrono_literals;
using Abi::MessageType;
using State = Client::State;
using Result = Client::Result;
using Testing::LogCapture;
using Testing::PeerSocket;

// Every data channel here uses TCP with protobuf serialization.
const Abi::TransportConfig dataConfig{1, Abi::TransportLayer::TCP, Abi::SerializationLayer::PROTOBUF};

// The runtime end either takes what the client sends or has stopped reading with its queue full.
enum class Peer { Takes, StoppedReading };
// Chooses the ABI version given to the connection: current, or legacy, which answers subscriptions
// itself.
enum class Runtime { Current, Legacy };

// Names the parameter in gtest output.
void PrintTo(Peer peer, std::ostream* out) {
    *out << (peer == Peer::Takes ? "PeerTakes" : "PeerStoppedReading");
}
void PrintTo(Runtime runtime, std::ostream* out) {
    *out << (runtime == Runtime::Current ? "CurrentRuntime" : "LegacyRuntime");
}

// One client call under test. startState RUNNING makes the test start the client first; PAUSED
// uses the fresh client as it is. sentType and sentTypeName are the frame expected at the runtime
// end and the type named in the failure warning. endState is checked whether the send worked or
// not.
struct ControlOperation {
    std::string name;
    State startState;
    std::function<Result(Client&)> run;
    MessageType sentType;
    std::string sentTypeName;
    State endState;
    std::vector<State> reported;  // what the state callback hears during the operation
};

void PrintTo(const ControlOperation& operation, std::ostream* out) {
    *out << operation.name;
}

// The smallest non-empty subscription list: one heart-rate subscription.
Abi::SubscriptionList heartRateSubscription() {
    Abi::SubscriptionList list;
    list.getSubscriptions().push_back(Abi::Subscription::forType<Abi::HeartRate>());
    return list;
}

// Changes no state and reports nothing, even when its message is not taken.
const ControlOperation setSubscriptions{
    "SetSubscriptions",
    State::RUNNING,
    [](Client& client) { return client.setSubscriptions(heartRateSubscription()); },
    MessageType::SubscriptionList,
    "SubscriptionList",
    State::RUNNING,
    {}};
// Runs on a client that was never started, so the test expects the fresh client to be PAUSED;
// starting reports RUNNING once.
const ControlOperation startClient{"StartClient",
                                   State::PAUSED,
                                   [](Client& client) { return client.startClient(); },
                                   MessageType::SubscriptionList,
                                   "SubscriptionList",
                                   State::RUNNING,
                                   {State::RUNNING}};
// Pausing also goes out as a SubscriptionList, and the client ends PAUSED even when that send
// fails.
const ControlOperation pauseClient{"PauseClient",
                                   State::RUNNING,
                                   [](Client& client) { return client.pauseClient(); },
                                   MessageType::SubscriptionList,
                                   "SubscriptionList",
                                   State::PAUSED,
                                   {State::PAUSED}};
// The result callback ignores every result; only the DataVaultAction send is under test.
const ControlOperation startDataRecord{
    "StartDataRecord",
    State::RUNNING,
    [](Client& client) { return client.startDataRecord([](std::shared_ptr<Abi::DataVaultResult>) {}); },
    MessageType::DataVaultAction,
    "DataVaultAction",
    State::RUNNING,
    {}};
const ControlOperation stopDataRecord{"StopDataRecord",
                                      State::RUNNING,
                                      [](Client& client) { return client.stopDataRecord(); },
                                      MessageType::DataVaultAction,
                                      "DataVaultAction",
                                      State::RUNNING,
                                      {}};
// Disconnecting sends a ModuleControlSignal and reports DISCONNECTED once, from either start
// state.
const ControlOperation disconnectRunning{"DisconnectRunning",
                                         State::RUNNING,
                                         [](Client& client) { return client.disconnectClient(); },
                                         MessageType::ModuleControlSignal,
                                         "ModuleControlSignal",
                                         State::DISCONNECTED,
                                         {State::DISCONNECTED}};
const ControlOperation disconnectPaused{"DisconnectPaused",
                                        State::PAUSED,
                                        [](Client& client) { return client.disconnectClient(); },
                                        MessageType::ModuleControlSignal,
                                        "ModuleControlSignal",
                                        State::DISCONNECTED,
                                        {State::DISCONNECTED}};

using SendCase = std::tuple<ControlOperation, Peer, Runtime>;

// {pauseClient, StoppedReading, Legacy} becomes "PauseClient_PeerStoppedReading_LegacyRuntime".
// The current runtime adds no suffix, so those names stay short.
std::string nameOf(const ::testing::TestParamInfo<SendCase>& info) {
    const auto& [operation, peer, runtime] = info.param;
    return operation.name + (peer == Peer::Takes ? "_PeerTakes" : "_PeerStoppedReading") +
           (runtime == Runtime::Current ? "" : "_LegacyRuntime");
}

// A client over a data channel built as for a runtime, whose two ends are raw peer sockets.
class ControlSend : public ::testing::TestWithParam<SendCase> {
protected:
    // The small receive queue is set before binding, since ZMQ applies queue limits only to binds
    // and connects made after the option is set.
    void SetUp() override {
        Testing::keepReceiveQueueSmall(runtimeIn_);
        runtimeOut_.bindLoopback();
        runtimeIn_.bindLoopback();
        // The client reads from runtimeOut_, and what it sends arrives at runtimeIn_, which the
        // test reads and, for StoppedReading, leaves unread.
        auto channel = MessagingSystem::DataChannelBuilder(identifier_, dataConfig, context_)
                           .BuildClientDataChannel(MessagingSystem::Uri(runtimeOut_.connectUri()),
                                                   MessagingSystem::Uri(runtimeIn_.connectUri()));
        // The pointer is taken before the channel moves into the connection, so the test can later
        // send filler straight through the channel.
        channel_ = channel.get();
        const Runtime runtime = std::get<Runtime>(GetParam());
        auto connection = std::make_unique<NerimConnection>(
            std::move(channel), runtime == Runtime::Current ? Abi::currentAbiVersion : legacyAbiVersion);
        // States are appended under statesLock_, because takeStates reads them from the test
        // thread.
        client_ = std::make_unique<Client>(std::move(connection), [this](State state) {
            std::lock_guard<std::mutex> guard(statesLock_);
            states_.push_back(state);
        });
    }

    // The type of the next frame the runtime end receives, or null when none came within the bound.
    MessageType nextReceivedType() {
        // Waits up to ten seconds; null then stands for "nothing arrived", which matches no
        // operation's sentType.
        auto frame = runtimeIn_.receive(10s);
        if (!frame.has_value()) {
            return MessageType::null;
        }
        // Wraps the raw frame as a serialized message only to read its type.
        return Abi::getMessageType(
            *Abi::makeSerializedMessage(std::make_unique<MessagingSystem::ZmqIndexedRawMessage>(
                std::make_unique<zmq::message_t>(std::move(*frame)))));
    }

    // Returns and clears what was collected, so each check sees only the states since the last
    // call.
    std::vector<State> takeStates() {
        std::lock_guard<std::mutex> guard(statesLock_);
        return std::exchange(states_, {});
    }

    std::shared_ptr<Abi::NerimContext> context_ = Testing::makeContext();
    PeerSocket runtimeOut_{Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    PeerSocket runtimeIn_{Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    // A fresh UUID per test gives every client its own identity.
    Abi::ConnectionIdentifier identifier_{"client", *Qelt::Utils::createUuid()};
    MessagingSystem::Channel* channel_ = nullptr;  // owned by the client's connection
    std::mutex statesLock_;                        // guards states_
    std::vector<State> states_;
    std::unique_ptr<Client> client_;
};

TEST_P(ControlSend, OperationFailsOnlyWhenItsMessageWasNotTaken) {
    const auto& [operation, peer, runtime] = GetParam();
    // Operations that start RUNNING first start the client. The start's SubscriptionList is
    // drained at the runtime end, so the later check reads the operation's own frame.
    if (operation.startState == State::RUNNING) {
        ASSERT_EQ(client_->startClient(), Result::SUCCESS);
        ASSERT_EQ(nextReceivedType(), MessageType::SubscriptionList);
    }
    // Filler frames of 64 subscriptions each fill the small queue quickly. fillUntilRefused keeps
    // sending until the channel refuses, which leaves no room for the operation's message.
    if (peer == Peer::StoppedReading) {
        auto filler = std::make_shared<Abi::SubscriptionList>();
        filler->getSubscriptions().assign(64, Abi::Subscription::forType<Abi::HeartRate>());
        ASSERT_TRUE(Testing::fillUntilRefused([&] { return channel_->send(filler); }));
    }
    // Drops the states reported by the start above, so only the operation's own states are
    // compared.
    takeStates();

    // Captures the client's log only while the operation runs.
    LogCapture log(clientLogModule);
    const Result result = operation.run(*client_);
    const std::vector<std::string> warnings = log.messagesAt(log4cplus::WARN_LOG_LEVEL);

    // The end state and reported states are the same on failure as on success; a failed send does
    // not hold the client in its earlier state.
    EXPECT_EQ(client_->getClientState(), operation.endState);
    EXPECT_EQ(takeStates(), operation.reported);
    // A refused send must fail the operation and log exactly one warning naming the message type.
    if (peer == Peer::StoppedReading) {
        EXPECT_EQ(result, Result::FAILED);
        EXPECT_EQ(warnings, std::vector<std::string>{"Could not send " + operation.sentTypeName +
                                                     " to the runtime within its time-out"});
    } else {
        EXPECT_EQ(result, Result::SUCCESS);
        EXPECT_TRUE(warnings.empty());
        // When the peer takes messages, the operation's frame must be the next one to arrive, with
        // no other frame before it.
        EXPECT_EQ(nextReceivedType(), operation.sentType);
    }
}

// All seven operations against both peers on the current runtime: fourteen cases.
INSTANTIATE_TEST_SUITE_P(Client, ControlSend,
                         ::testing::Combine(::testing::Values(setSubscriptions, startClient, pauseClient,
                                                              startDataRecord, stopDataRecord,
                                                              disconnectRunning, disconnectPaused),
                                            ::testing::Values(Peer::Takes, Peer::StoppedReading),
                                            ::testing::Values(Runtime::Current)),
                         nameOf);

// A legacy runtime gets its subscriptions through the connection's own road.
INSTANTIATE_TEST_SUITE_P(Legacy, ControlSend,
                         ::testing::Combine(::testing::Values(setSubscriptions, startClient, pauseClient),
                                            ::testing::Values(Peer::Takes, Peer::StoppedReading),
                                            ::testing::Values(Runtime::Legacy)),
                         nameOf);

}  // namespace
}  // namespace Qelt::Senvara
