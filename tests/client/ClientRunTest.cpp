// A running client against the stand-in runtime over real sockets: subscriptions and their results,
// typed callbacks, latest values, pause, data-vault recordings, STOP, a runtime that vanishes,
// malformed frames and callbacks that call back into the client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "senvara/Client.h"
#include "senvara/NerimConnection.h"
#include "support/errors/Errors.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/common/LogCapture.h"
#include "tests/common/StandinRuntime.h"

namespace Qelt::Senvara {
namespace {

using Abi::MessageType;
using State = Client::State;
using Result = Client::Result;
using ::testing::ElementsAre;
using Testing::eventBound;
using ::testing::HasSubstr;
using Testing::LogCapture;
using Testing::Received;
using ::testing::SizeIs;
using Testing::StandinRuntime;
using Testing::StateLog;
using Testing::subscriptionsOf;

// Start of the ERROR line the client log module writes when the reader catches an exception. Tests
// check that the captured errors start with it, and CorruptLatestValue rebuilds a whole line from
// it plus the exception's text.
constexpr char readError[] = "Unexpected exception when reading channel ";

std::unique_ptr<Client> connectClient(const StandinRuntime& runtime,
                                      std::function<void(State)> onStateChange) {
    return std::make_unique<Client>(std::make_unique<NerimConnection>("clientTest", runtime.port()),
                                    std::move(onStateChange));
}

std::unique_ptr<Client> connectClient(const StandinRuntime& runtime,
                                      const std::shared_ptr<StateLog>& states) {
    // Each state change goes into the shared log, whose items() and threads() the tests read
    // afterwards, together with the thread each change arrived on.
    return connectClient(runtime, Testing::recordInto(states));
}

std::vector<std::uint32_t> ratesOf(const std::vector<std::shared_ptr<Abi::HeartRate>>& frames) {
    std::vector<std::uint32_t> rates;
    for (const auto& frame : frames) {
        rates.push_back(frame->rate);
    }
    return rates;
}

// upTo(3) gives {0, 1, 2}; upTo(0) gives an empty list, which matches a run where no frame
// arrived.
std::vector<std::uint32_t> upTo(std::uint32_t count) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t value = 0; value < count; ++value) {
        values.push_back(value);
    }
    return values;
}

// ---------------------------------------------------------------------------------------------------
// Subscriptions and their results

TEST(RunningClient, RuntimeReceivesTheSubscriptionListAsGiven) {
    // Reading goes on after the first STOP long enough to see the second.
    StandinRuntime runtime({"--drain", "2000"});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    // The first subscription fills every field; the second leaves the sensor, the sender and the
    // version at their defaults. The first logged list at 460 checks both exactly as given.
    Abi::SubscriptionList list;
    list.getSubscriptions().emplace_back(MessageType::CognitiveLoad, Abi::SensorInfo("dev", "sub", "left"),
                                         "app", Abi::MessageVersionSemantic("1.1.0"));
    list.getSubscriptions().emplace_back(MessageType::HeartRate, Abi::SensorInfo(), "",
                                         Abi::anyMessageVersion());
    ASSERT_EQ(client->setSubscriptions(list), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(Testing::waitForLine(runtime, "sent SubscriptionResultList 2"));
    // A wildcard while running is sent at once, one subscription per subscribable type.
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::null, ""}})), Result::SUCCESS);
    // Twelve entries, one for each type listed at 464.
    ASSERT_TRUE(Testing::waitForLine(runtime, "sent SubscriptionResultList 12"));
    // This sends one STOP; destroying the client sends the second, which the --drain option lets
    // the runtime still read.
    ASSERT_EQ(client->disconnectClient(), Result::SUCCESS);
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));

    const auto lists = Testing::linesStartingWith(runtime, "received SubscriptionList");
    ASSERT_THAT(lists, SizeIs(2));
    // Each subscription is logged as one bracket in the order given: type 21 and type 3 are the
    // two types set at 444 and 446.
    EXPECT_EQ(lists[0],
              "received SubscriptionList 2 [type=21 range=\"1.1.0\" sender=\"app\" id=\"dev\" subId=\"sub\" "
              "location=\"left\"] [type=3 range=\"\" sender=\"\" id=\"\" subId=\"\" location=\"\"]");
    std::string wildcard = "received SubscriptionList 12";
    // The types the wildcard expands to, in the order the runtime logs them.
    for (const int type : {3, 9, 18, 21, 22, 29, 32, 36, 37, 39, 41, 42}) {
        wildcard +=
            " [type=" + std::to_string(type) + " range=\"\" sender=\"\" id=\"\" subId=\"\" location=\"\"]";
    }
    EXPECT_EQ(lists[1], wildcard);
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "received STOP"), 2u)
        << "one STOP from disconnectClient, one from the connection";
}

struct ResultCase {
    std::string policy;
    Abi::SubscriptionResultType result;
    Abi::SubscriptionResultErrorType error;
};

// Lets gtest name a failing case by its policy instead of dumping the struct's bytes.
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.policy;
}

class SubscriptionResults : public ::testing::TestWithParam<ResultCase> {};

// Whatever the policy, the first result list has one entry per subscription at the same index,
// reaches its callback on the reader thread, and is also kept as the latest value of its type.
TEST_P(SubscriptionResults, ReachTheirCallbackInOrder) {
    StandinRuntime runtime({"--subscriptions", GetParam().policy});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    auto results = std::make_shared<Received<std::shared_ptr<Abi::SubscriptionResultList>>>();
    ASSERT_EQ(client->registerCallback<Abi::SubscriptionResultList>(
                  [results](std::shared_ptr<Abi::SubscriptionResultList> list) { results->add(list); }),
              Result::SUCCESS);
    const auto list = subscriptionsOf({{MessageType::CognitiveLoad, "1.1.0"}, {MessageType::HeartRate, ""}});
    ASSERT_EQ(client->setSubscriptions(list), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(results->waitForCount(1));

    const auto& received = results->items()[0]->getSubscriptionResults();
    ASSERT_THAT(received, SizeIs(2));
    for (std::size_t index = 0; index < received.size(); ++index) {
        EXPECT_EQ(received[index].result, GetParam().result);
        EXPECT_EQ(received[index].error, GetParam().error);
        // The entry at each index echoes the subscription at the same index, so the runtime's
        // answer keeps the order of the list.
        EXPECT_EQ(received[index].subscription, list.getSubscriptions()[index]);
    }
    // getThreadId is the reader's id once the client has started; the callback must have run on
    // it.
    EXPECT_EQ(results->threads()[0], client->getThreadId());
    const auto latest = client->getLatestData<Abi::SubscriptionResultList>();
    EXPECT_TRUE(latest.valid);
    // The getter returns a copy equal to the object the callback got, not a different result list.
    EXPECT_EQ(latest.value, *results->items()[0]);
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

// The name generator gives test names such as .../approve from the policy.
INSTANTIATE_TEST_SUITE_P(
    StandinRuntime, SubscriptionResults,
    ::testing::Values(ResultCase{"approve", Abi::SubscriptionResultType::APPROVED,
                                 Abi::SubscriptionResultErrorType::SUCCESS_NO_ERROR},
                      ResultCase{"reject", Abi::SubscriptionResultType::REJECTED,
                                 Abi::SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR},
                      ResultCase{"pending", Abi::SubscriptionResultType::PENDING,
                                 Abi::SubscriptionResultErrorType::SUCCESS_NO_ERROR},
                      // Values outside the schema's lists arrive as 0.
                      ResultCase{"unknown", Abi::SubscriptionResultType::UNKNOWN,
                                 Abi::SubscriptionResultErrorType::UNKNOWN_ERROR}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.policy; });

TEST(RunningClient, PauseSendsAnEmptyListAndStartSendsTheStoredOneAgain) {
    StandinRuntime runtime({});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    // The reader's id after the first start; a restart after a pause must not replace it.
    const auto reader = client->getThreadId();
    ASSERT_EQ(client->pauseClient(), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    EXPECT_EQ(client->getThreadId(), reader) << "one reader thread per client";
    // Three answers: to the first start, to the empty list the pause sends, and to the second
    // start.
    ASSERT_TRUE(Testing::waitForLines(runtime, "sent SubscriptionResultList", 3));
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    const auto lists = Testing::linesStartingWith(runtime, "received SubscriptionList");
    ASSERT_THAT(lists, SizeIs(3));
    // The restart sends the stored list again, unchanged, and the pause sent the empty one
    // between.
    EXPECT_EQ(lists[0], lists[2]);
    EXPECT_EQ(lists[1], "received SubscriptionList 0");
    EXPECT_THAT(states->items(), ElementsAre(State::RUNNING, State::PAUSED, State::RUNNING));
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "received STOP"), 1u)
        << "destroying a running client sends the connection's STOP";
}

// ---------------------------------------------------------------------------------------------------
// Typed callbacks and latest values, one case per streamable class

template <typename T, const char* Stream, bool HasGetter>
struct StreamCase {
    using Type = T;
    static constexpr const char* stream = Stream;
    // Whether getLatestData is checked for the class; the check is compiled only where this is
    // true.
    static constexpr bool hasGetter = HasGetter;
};

inline constexpr char cognitiveLoadStream[] = "CognitiveLoad";
inline constexpr char cognitiveLoadInputFeatureStream[] = "CognitiveLoadInputFeature";
inline constexpr char heartRateStream[] = "HeartRate";
inline constexpr char heartRateVariabilityStream[] = "HeartRateVariability";
inline constexpr char eyeTrackingStream[] = "EyeTracking";
inline constexpr char ppgFrameStream[] = "PPGFrame";
inline constexpr char imuFrameStream[] = "IMUFrame";
inline constexpr char facialEmgFrameStream[] = "FacialEMGFrame";
inline constexpr char sceneColorFrameStream[] = "SceneColorFrame";
inline constexpr char expressionStream[] = "Expression";
inline constexpr char cameraImageStream[] = "CameraImage";

// The value that carries the frame's index in the stand-in's stream.
double mainValue(const Abi::CognitiveLoad& message) {
    return message.cognitiveLoad;
}
double mainValue(const Abi::CognitiveLoadInputFeature& message) {
    // Through at(), a frame with an empty list throws std::out_of_range and fails the test instead
    // of reading past the end; the same holds for the other at() calls below.
    return message.features.valuesFlat.at(0);
}
double mainValue(const Abi::HeartRate& message) {
    return message.rate;
}
double mainValue(const Abi::HeartRateVariability& message) {
    return message.sdnn;
}
double mainValue(const Abi::EyeTracking& message) {
    return message.leftGaze.x;
}
double mainValue(const Abi::PPGFrame& message) {
    return message.data.at(0).values.at(0);
}
double mainValue(const Abi::IMUFrame& message) {
    return message.data.at(0).acc.x;
}
double mainValue(const Abi::FacialEMGFrame& message) {
    return message.data.at(0).values.at(0);
}
double mainValue(const Abi::SceneColorFrame& message) {
    return message.data.at(0).left.ambient.r;
}
double mainValue(const Abi::Expression& message) {
    // A map lookup by key through at(): a frame without a smiling entry throws instead of adding a
    // zero.
    return message.macroExpressions.at(Abi::MacroExpression::smiling);
}
double mainValue(const Abi::CameraImage& message) {
    // The frame number carries the index here; it is cast so it compares like the other classes'
    // values.
    return static_cast<double>(message.frameNumber);
}

// Typed fixture: each StreamCase below runs the same test with its own class, stream and getter
// flag.
template <typename Case>
class TypedStream : public ::testing::Test {};

using StreamCases =
    ::testing::Types<StreamCase<Abi::CognitiveLoad, cognitiveLoadStream, true>,
                     StreamCase<Abi::CognitiveLoadInputFeature, cognitiveLoadInputFeatureStream, false>,
                     StreamCase<Abi::HeartRate, heartRateStream, true>,
                     StreamCase<Abi::HeartRateVariability, heartRateVariabilityStream, true>,
                     StreamCase<Abi::EyeTracking, eyeTrackingStream, true>,
                     StreamCase<Abi::PPGFrame, ppgFrameStream, true>,
                     StreamCase<Abi::IMUFrame, imuFrameStream, true>,
                     StreamCase<Abi::FacialEMGFrame, facialEmgFrameStream, true>,
                     StreamCase<Abi::SceneColorFrame, sceneColorFrameStream, true>,
                     StreamCase<Abi::Expression, expressionStream, true>,
                     StreamCase<Abi::CameraImage, cameraImageStream, true>>;

// Test-name generator: returns the stream name and ignores the index, so cases are named e.g.
// TypedStream/HeartRate.
class StreamCaseNames {
public:
    template <typename Case>
    static std::string GetName(int) {
        return Case::stream;
    }
};

TYPED_TEST_SUITE(TypedStream, StreamCases, StreamCaseNames);

TYPED_TEST(TypedStream, CallbackGetsEveryFrameAndTheLatestValueIsTheLast) {
    using T = typename TypeParam::Type;
    // Five frames, with indices 0 to 4, so the latest value must end at 4.
    constexpr std::uint32_t frames = 5;
    StandinRuntime runtime({"--stream", TypeParam::stream, "--frames", std::to_string(frames)});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    auto received = std::make_shared<Received<std::shared_ptr<T>>>();
    // Frames whose object the callback did not hold alone (shared with the reader, a getter or
    // another frame).
    auto shared = std::make_shared<std::atomic<int>>(0);
    ASSERT_EQ(client->template registerCallback<T>([received, shared](std::shared_ptr<T> message) {
        // A use count above 1 means the reader, the latest-value store or another frame still
        // shares this object.
        if (message.use_count() != 1) {
            ++*shared;
        }
        received->add(message);
    }),
              Result::SUCCESS);
    // Subscribes to exactly the type under test, mapped from the class by MessageTypeTraits.
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{Abi::MessageTypeTraits::typeOf<T>(), ""}})),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(received->waitForCount(frames));

    const auto messages = received->items();
    for (std::uint32_t index = 0; index < frames; ++index) {
        // Frame i carries i in its main value, so this checks each class's decoding and the order
        // of delivery in one step.
        EXPECT_EQ(mainValue(*messages[index]), index);
        EXPECT_EQ(messages[index]->sensorInfo.deviceId.id, "standin");
    }
    EXPECT_EQ(shared->load(), 0) << "each frame is decoded into a new object for its callback alone";
    for (const auto& thread : received->threads()) {
        EXPECT_EQ(thread, client->getThreadId());
    }
    // Discarded for the cases with a false flag, so getLatestData<T> is not instantiated for them.
    if constexpr (TypeParam::hasGetter) {
        const auto first = client->template getLatestData<T>();
        ASSERT_TRUE(first.valid);
        EXPECT_EQ(mainValue(first.value), frames - 1);
        // The latest value outlives disconnectClient: it still holds frame 4 afterwards.
        ASSERT_EQ(client->disconnectClient(), Result::SUCCESS);
        const auto afterDisconnect = client->template getLatestData<T>();
        EXPECT_TRUE(afterDisconnect.valid);
        EXPECT_EQ(mainValue(afterDisconnect.value), frames - 1);
    }
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

// Getters on other threads while the reader stores: each sees the values in the order they came.
TEST(RunningClient, GettersOnOtherThreadsSeeTheLatestValuesInOrder) {
    // Within the stand-in's ring of prepared frames, so the values rise from first to last.
    constexpr std::uint32_t frames = 1000;
    // --stop after-stream makes the runtime send STOP after the last frame; that becomes the
    // second state change, which the wait below takes as the end of the stream.
    StandinRuntime runtime(
        {"--stream", "HeartRate", "--frames", std::to_string(frames), "--stop", "after-stream"});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})), Result::SUCCESS);
    // Set by the test thread and read by the getters; captured by reference, which holds because
    // the getters are joined before these locals end.
    std::atomic<bool> streamDone{false};
    std::atomic<int> backwards{0};
    std::vector<std::thread> getters;
    for (int index = 0; index < 3; ++index) {
        getters.emplace_back([&] {
            // Starts at 0, so any first value passes; an equal value read twice in a row does not
            // count as going back.
            std::uint32_t last = 0;
            while (!streamDone.load()) {
                const auto latest = client->getLatestData<Abi::HeartRate>();
                if (latest.valid) {
                    if (latest.value.rate < last) {
                        ++backwards;
                    }
                    last = latest.value.rate;
                }
            }
        });
    }
    EXPECT_EQ(client->startClient(), Result::SUCCESS);
    EXPECT_TRUE(states->waitForCount(2)) << "the runtime's STOP after the stream";
    // Set only after DISCONNECTED, when no more frames will be stored, so each getter's last loop
    // sees the final value.
    streamDone = true;
    for (auto& getter : getters) {
        getter.join();
    }
    EXPECT_EQ(backwards.load(), 0);
    const auto latest = client->getLatestData<Abi::HeartRate>();
    EXPECT_TRUE(latest.valid);
    // 1000 frames with indices 0 to 999, so the final rate is 999.
    EXPECT_EQ(latest.value.rate, frames - 1);
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

TEST(RunningClient, LatestValueIsInvalidBeforeAnyFrame) {
    StandinRuntime runtime({});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    // Called on a client that has not started and so has stored no frame: valid is false and the
    // value is default-constructed.
    const auto latest = client->getLatestData<Abi::CognitiveLoad>();
    EXPECT_FALSE(latest.valid);
    EXPECT_EQ(latest.value.cognitiveLoad, 0.0f);
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

// ---------------------------------------------------------------------------------------------------
// Data-vault recordings

TEST(RunningClient, DataVaultResultsGoToTheCallbackOfTheLastStart) {
    StandinRuntime runtime({"--data-vault", "accept"});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    // A DataVaultResult callback registered the ordinary way; results of a recording started below
    // must not reach it.
    auto earlier = std::make_shared<Received<std::shared_ptr<Abi::DataVaultResult>>>();
    auto recording = std::make_shared<Received<std::shared_ptr<Abi::DataVaultResult>>>();
    ASSERT_EQ(client->registerCallback<Abi::DataVaultResult>(
                  [earlier](std::shared_ptr<Abi::DataVaultResult> result) { earlier->add(result); }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    // The callback given here is the one that receives the recording's results, ahead of the
    // registered one.
    ASSERT_EQ(client->startDataRecord(
                  [recording](std::shared_ptr<Abi::DataVaultResult> result) { recording->add(result); }),
              Result::SUCCESS);
    ASSERT_TRUE(recording->waitForCount(1));
    ASSERT_EQ(client->stopDataRecord(), Result::SUCCESS);
    // The stop's answer goes to the same callback as the start's, so both appear in order in
    // recording.
    ASSERT_TRUE(recording->waitForCount(2));
    EXPECT_EQ(recording->items()[0]->result, Abi::DataVaultResultType::RECORDING_STARTED);
    EXPECT_EQ(recording->items()[1]->result, Abi::DataVaultResultType::RECORDING_STOPPED);
    EXPECT_EQ(earlier->size(), 0u);
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    // The runtime received exactly one start and one stop action, in that order.
    EXPECT_THAT(
        Testing::linesStartingWith(runtime, "received DataVaultAction"),
        ElementsAre("received DataVaultAction START_RECORDING", "received DataVaultAction STOP_RECORDING"));
}

// ---------------------------------------------------------------------------------------------------
// The end of a session from the runtime's side

TEST(RunningClient, StopFromTheRuntimeIsReportedOnceOnTheReader) {
    // The runtime ends the session right after answering the subscriptions, without a stream.
    StandinRuntime runtime({"--stop", "after-results"});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(states->waitForCount(2));
    EXPECT_THAT(states->items(), ElementsAre(State::RUNNING, State::DISCONNECTED));
    // Index 1 is DISCONNECTED, reported on the reader thread rather than the test's.
    EXPECT_EQ(states->threads()[1], client->getThreadId());
    EXPECT_EQ(client->getClientState(), State::DISCONNECTED);
    // Once disconnected the client cannot start again; it answers DISCONNECTED instead of SUCCESS.
    EXPECT_EQ(client->startClient(), Result::DISCONNECTED);
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "received STOP"), 0u)
        << "no STOP goes back until the client is destroyed";
    Testing::destroyWithinBound(client);
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    // Destroying an already disconnected client reports no further state.
    EXPECT_EQ(states->size(), 2u);
}

// What the state callback does when the runtime vanishes: nothing, throw a std::exception, or throw
// something else. None of it may end the process or the teardown.
enum class OnDisconnect { Record, ThrowStdException, ThrowOther };

// Used for both the test names and PrintTo; the last return covers a value cast into the enum
// outside its three names.
const char* nameOf(OnDisconnect behaviour) {
    switch (behaviour) {
        case OnDisconnect::Record:
            return "StateCallbackReturns";
        case OnDisconnect::ThrowStdException:
            return "StateCallbackThrowsStdException";
        case OnDisconnect::ThrowOther:
            return "StateCallbackThrowsSomethingElse";
    }
    return "unknown";
}

void PrintTo(OnDisconnect behaviour, std::ostream* os) {
    *os << nameOf(behaviour);
}

class RuntimeVanishes : public ::testing::TestWithParam<OnDisconnect> {};

TEST_P(RuntimeVanishes, ClientReportsOneDisconnectAndItsReaderEnds) {
    // Fifty frames are planned, but the runtime disappears after sending ten, with no STOP.
    StandinRuntime runtime({"--stream", "HeartRate", "--frames", "50", "--vanish-after", "10"});
    LogCapture log(clientLogModule);
    auto states = std::make_shared<StateLog>();
    const OnDisconnect behaviour = GetParam();
    auto client = std::make_unique<Client>(std::make_unique<NerimConnection>("clientTest", runtime.port()),
                                           [states, behaviour](State state) {
                                               states->add(state);
                                               if (state != State::DISCONNECTED) {
                                                   return;
                                               }
                                               if (behaviour == OnDisconnect::ThrowStdException) {
                                                   throw std::runtime_error("state callback failed");
                                               }
                                               if (behaviour == OnDisconnect::ThrowOther) {
                                                   // Not derived from std::exception, to check that the
                                                   // reader also catches other thrown types.
                                                   throw 42;
                                               }
                                           });
    auto frames = std::make_shared<Received<std::shared_ptr<Abi::HeartRate>>>();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>(
                  [frames](std::shared_ptr<Abi::HeartRate> frame) { frames->add(frame); }),
              Result::SUCCESS);
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    const auto reader = client->getThreadId();
    ASSERT_TRUE(states->waitForCount(2));
    // The runtime is finished before the client is destroyed: teardown must also work when its
    // peer is already gone.
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    Testing::destroyWithinBound(client);
    EXPECT_THAT(states->items(), ElementsAre(State::RUNNING, State::DISCONNECTED));
    EXPECT_EQ(states->threads()[1], reader);
    // The runtime discards what its sockets still hold when it vanishes: a prefix of its 10 frames.
    const auto rates = ratesOf(frames->items());
    EXPECT_LE(rates.size(), 10u);
    // Whatever subset arrived must be exactly 0, 1, 2, ... with no gap or reordering.
    EXPECT_EQ(rates, upTo(static_cast<std::uint32_t>(rates.size())));
    const auto errors = log.errors();
    // A callback that returns logs nothing; either throwing variant is logged exactly once by the
    // reader with the read-error prefix.
    if (behaviour == OnDisconnect::Record) {
        EXPECT_THAT(errors, ::testing::IsEmpty());
    } else {
        ASSERT_THAT(errors, SizeIs(1));
        EXPECT_THAT(errors[0], ::testing::StartsWith(readError));
    }
}

INSTANTIATE_TEST_SUITE_P(StandinRuntime, RuntimeVanishes,
                         ::testing::Values(OnDisconnect::Record, OnDisconnect::ThrowStdException,
                                           OnDisconnect::ThrowOther),
                         [](const ::testing::TestParamInfo<OnDisconnect>& info) {
                             return std::string(nameOf(info.param));
                         });

// ---------------------------------------------------------------------------------------------------
// Malformed frames: each is one ERROR line, and the reader goes on

class MalformedFrame : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedFrame, IsLoggedOnceAndTheNextFrameIsDelivered) {
    // The malformed kind comes from the parameter and is sent at position 3; all six good frames
    // are still expected, so the bad one comes in addition to them.
    StandinRuntime runtime({"--stream", "HeartRate", "--frames", "6", "--malformed", GetParam(),
                            "--malformed-at", "3", "--stop", "after-stream"});
    LogCapture log(clientLogModule);
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    auto frames = std::make_shared<Received<std::shared_ptr<Abi::HeartRate>>>();
    auto results = std::make_shared<Received<std::shared_ptr<Abi::SubscriptionResultList>>>();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>(
                  [frames](std::shared_ptr<Abi::HeartRate> frame) { frames->add(frame); }),
              Result::SUCCESS);
    ASSERT_EQ(client->registerCallback<Abi::SubscriptionResultList>(
                  [results](std::shared_ptr<Abi::SubscriptionResultList> list) { results->add(list); }),
              Result::SUCCESS);
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(states->waitForCount(2)) << "the runtime's STOP after the stream";
    // The reader goes on past the bad frame: all six rates arrive in order.
    EXPECT_EQ(ratesOf(frames->items()), upTo(6));
    // The single result list is neither lost nor duplicated by the bad frame.
    EXPECT_EQ(results->size(), 1u);
    const auto errors = log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], ::testing::StartsWith(readError));
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

INSTANTIATE_TEST_SUITE_P(StandinRuntime, MalformedFrame,
                         ::testing::Values("short", "zero-header", "negative-header", "overrun",
                                           "garbage-header", "garbage-body", "bad-version", "bad-range"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Dashes are dropped because gtest test names take only letters,
                             // digits and underscores: "zero-header" becomes "zeroheader".
                             std::string name;
                             for (const char c : info.param) {
                                 if (c != '-') {
                                     name += c;
                                 }
                             }
                             return name;
                         });

// A frame whose body does not parse stays the latest value of its type: the getter throws the
// conversion error until a good frame of the type replaces it.
struct CorruptLatestCase {
    std::string name;
    std::uint32_t frames;                     // HeartRate frames; the corrupt one follows the first
    std::optional<std::uint32_t> latestRate;  // what the getter returns at the end, if anything
};

void PrintTo(const CorruptLatestCase& c, std::ostream* os) {
    *os << c.name;
}

class CorruptLatestValue : public ::testing::TestWithParam<CorruptLatestCase> {};

TEST_P(CorruptLatestValue, GetterFollowsTheLastFrameOfItsType) {
    // With --malformed-at 1 the corrupt frame comes right after frame 0; the good frames still
    // reach the callback as 0 to frames-1.
    StandinRuntime runtime({"--stream", "HeartRate", "--frames", std::to_string(GetParam().frames),
                            "--malformed", "garbage-body", "--malformed-at", "1", "--stop", "after-stream"});
    LogCapture log(clientLogModule);
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    auto frames = std::make_shared<Received<std::shared_ptr<Abi::HeartRate>>>();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>(
                  [frames](std::shared_ptr<Abi::HeartRate> frame) { frames->add(frame); }),
              Result::SUCCESS);
    ASSERT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(states->waitForCount(2)) << "the runtime's STOP after the stream";
    EXPECT_EQ(ratesOf(frames->items()), upTo(GetParam().frames));
    // The callback's conversion of the corrupt frame, logged by the reader.
    const auto errors = log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    // With two frames the corrupt one lies between rate 0 and rate 1, and rate 1 replaces it, so
    // the getter returns 1.
    if (GetParam().latestRate) {
        const auto latest = client->getLatestData<Abi::HeartRate>();
        EXPECT_TRUE(latest.valid);
        EXPECT_EQ(latest.value.rate, *GetParam().latestRate);
    } else {
        // With one frame the corrupt one is last: each call throws again, so a throw does not
        // clear the stored frame, and the error text is the logged line without the prefix.
        for (int call = 0; call < 2; ++call) {
            try {
                client->getLatestData<Abi::HeartRate>();
                ADD_FAILURE() << "no exception from call " << call;
            } catch (const Abi::SerializationError& error) {
                EXPECT_EQ(std::string(readError) + error.what(), errors[0]);
            }
        }
    }
    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

// Two cases: the corrupt frame as the last one, and a good frame after it.
INSTANTIATE_TEST_SUITE_P(StandinRuntime, CorruptLatestValue,
                         ::testing::Values(CorruptLatestCase{"CorruptFrameLast", 1, std::nullopt},
                                           CorruptLatestCase{"GoodFrameAfterTheCorruptOne", 2, 1u}),
                         [](const ::testing::TestParamInfo<CorruptLatestCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------------
// Callbacks that call back into their client

class Reentrancy : public ::testing::Test {
protected:
    // A HeartRate stream of `frames`, then the runtime's STOP; the client subscribed but not started.
    void connect(int frames, std::function<void(State)> onStateChange = nullptr) {
        // Each test gets its own runtime; it streams the given number of HeartRate frames, then
        // sends STOP.
        runtime_ = std::make_unique<StandinRuntime>(std::vector<std::string>{
            "--stream", "HeartRate", "--frames", std::to_string(frames), "--stop", "after-stream"});
        // Without a callback the states go to states_; a test passing its own callback feeds
        // states_ only if that callback does so.
        client_ =
            connectClient(*runtime_, onStateChange ? std::move(onStateChange) : Testing::recordInto(states_));
        ASSERT_EQ(client_->setSubscriptions(subscriptionsOf({{MessageType::HeartRate, ""}})),
                  Result::SUCCESS);
    }
    // Stops as soon as two states are logged (RUNNING, then DISCONNECTED from the runtime's STOP);
    // >= lets extra states in.
    bool waitForRuntimeStop() {
        return states_->waitFor([](const auto& states) { return states.size() >= 2; });
    }

    // Members are destroyed in reverse order, so client_ goes before states_ and runtime_ at the
    // fixture's end.
    std::unique_ptr<StandinRuntime> runtime_;
    std::shared_ptr<StateLog> states_ = std::make_shared<StateLog>();
    std::unique_ptr<Client> client_;
    // Shared by the callbacks through this; the tests reset client_ before the fixture's members
    // are destroyed.
    Received<std::uint32_t> seen_;
};

TEST_F(Reentrancy, CallbackReplacesItselfAndReadsTheLatestValue) {
    connect(4);
    Client* client = client_.get();
    std::vector<float> latestInCallback;
    auto second = std::make_shared<Received<std::uint32_t>>();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>([this, client,
                                                        second](std::shared_ptr<Abi::HeartRate> frame) {
        seen_.add(frame->rate);
        const auto latest = client->getLatestData<Abi::HeartRate>();
        EXPECT_TRUE(latest.valid);
        // Checked inside the callback, on the reader, while the client is still dispatching.
        EXPECT_EQ(latest.value.rate, frame->rate) << "the frame is stored before its callback runs";
        // Registering from inside the callback replaces it: only frame 0 goes to this one, and
        // frames 1 to 3 go to second.
        EXPECT_EQ(client->registerCallback<Abi::HeartRate>(
                      [second](std::shared_ptr<Abi::HeartRate> next) { second->add(next->rate); }),
                  Result::SUCCESS);
    }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(waitForRuntimeStop());
    EXPECT_THAT(seen_.items(), ElementsAre(0u));
    EXPECT_THAT(second->items(), ElementsAre(1u, 2u, 3u));
    client_.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

TEST_F(Reentrancy, CallbackSendsNewSubscriptions) {
    connect(2);
    Client* client = client_.get();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>([this, client](std::shared_ptr<Abi::HeartRate> frame) {
        seen_.add(frame->rate);
        // Only the first frame sends new subscriptions, so the runtime gets exactly one more list.
        if (frame->rate == 0) {
            EXPECT_EQ(client->setSubscriptions(subscriptionsOf({{MessageType::CognitiveLoad, "1.1.0"}})),
                      Result::SUCCESS);
        }
    }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(waitForRuntimeStop());
    ASSERT_TRUE(Testing::waitForLines(*runtime_, "received SubscriptionList", 2));
    // The second list is the CognitiveLoad one at 1.1.0 sent from the callback.
    EXPECT_THAT(Testing::linesStartingWith(*runtime_, "received SubscriptionList")[1],
                HasSubstr("type=21 range=\"1.1.0\""));
    client_.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

// Frames read while PAUSED reach neither a callback nor the latest values.
TEST_F(Reentrancy, CallbackPausesTheClientAndLaterFramesAreDropped) {
    connect(3);
    Client* client = client_.get();
    // Pauses while the first result list is handled; the test's expectations show this comes
    // before any HeartRate frame.
    ASSERT_EQ(client->registerCallback<Abi::SubscriptionResultList>(
                  [client](std::shared_ptr<Abi::SubscriptionResultList>) {
                      EXPECT_EQ(client->pauseClient(), Result::SUCCESS);
                  }),
              Result::SUCCESS);
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>(
                  [this](std::shared_ptr<Abi::HeartRate> frame) { seen_.add(frame->rate); }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    // RUNNING, PAUSED from the callback, then DISCONNECTED: the runtime's STOP is still handled
    // while paused.
    ASSERT_TRUE(states_->waitForCount(3));
    EXPECT_THAT(states_->items(), ElementsAre(State::RUNNING, State::PAUSED, State::DISCONNECTED));
    EXPECT_EQ(seen_.size(), 0u);
    EXPECT_FALSE(client->getLatestData<Abi::HeartRate>().valid);
    client_.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

// disconnectClient does not join: called on the reader, it returns, and the reader ends afterwards.
TEST_F(Reentrancy, CallbackDisconnectsTheClient) {
    connect(5);
    Client* client = client_.get();
    // Every frame would disconnect, but only frame 0 is seen: no frame is delivered after
    // disconnectClient.
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>([this, client](std::shared_ptr<Abi::HeartRate> frame) {
        seen_.add(frame->rate);
        EXPECT_EQ(client->disconnectClient(), Result::SUCCESS);
    }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(states_->waitForCount(2));
    EXPECT_THAT(states_->items(), ElementsAre(State::RUNNING, State::DISCONNECTED));
    // The disconnect asked for on the reader is also reported on the reader.
    EXPECT_EQ(states_->threads()[1], client->getThreadId());
    Testing::destroyWithinBound(client_);
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
    EXPECT_THAT(seen_.items(), ElementsAre(0u));
}

// Destroying the client from its own data callback: the reader cannot be joined there, and must not
// touch the client once the callback returns.
TEST_F(Reentrancy, CallbackDestroysItsClient) {
    connect(5);
    // Keeps the callback from destroying the client while the test thread is still inside
    // startClient on it.
    std::promise<void> started;
    std::shared_future<void> startReturned = started.get_future().share();
    ASSERT_EQ(client_->registerCallback<Abi::HeartRate>(
                  [this, startReturned](std::shared_ptr<Abi::HeartRate> frame) {
                      // Not while the test thread is still inside startClient.
                      EXPECT_EQ(startReturned.wait_for(eventBound), std::future_status::ready);
                      // Moved out so that client_ is already empty when the client is destroyed
                      // here, on the reader thread.
                      std::unique_ptr<Client> doomed = std::move(client_);
                      doomed.reset();
                      // seen_ belongs to the fixture, not the client, so it can still be used
                      // after the client is gone.
                      seen_.add(frame->rate);
                  }),
              Result::SUCCESS);
    ASSERT_EQ(client_->startClient(), Result::SUCCESS);
    started.set_value();
    ASSERT_TRUE(seen_.waitForCount(1));
    // The destroyed client still sends the connection's STOP.
    EXPECT_TRUE(Testing::waitForLine(*runtime_, "received STOP"));
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
    EXPECT_THAT(seen_.items(), ElementsAre(0u));
}

// clearCallbacks from inside a callback: no callback runs afterwards; the latest values go on.
TEST_F(Reentrancy, CallbackClearsEveryCallback) {
    connect(4);
    Client* client = client_.get();
    ASSERT_EQ(client->registerCallback<Abi::HeartRate>([this, client](std::shared_ptr<Abi::HeartRate> frame) {
        seen_.add(frame->rate);
        // Clears every callback, this one included, while it runs.
        client->clearCallbacks();
    }),
              Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(waitForRuntimeStop());
    EXPECT_THAT(seen_.items(), ElementsAre(0u));
    const auto latest = client->getLatestData<Abi::HeartRate>();
    EXPECT_TRUE(latest.valid);
    // Frames 1 to 3 reach no callback but are still stored: the latest rate is 3, the last of the
    // four frames.
    EXPECT_EQ(latest.value.rate, 3u);
    client_.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

TEST_F(Reentrancy, ThrowingCallbackIsLoggedAndTheNextFrameDelivered) {
    connect(4);
    LogCapture log(clientLogModule);
    ASSERT_EQ(client_->registerCallback<Abi::HeartRate>([this](std::shared_ptr<Abi::HeartRate> frame) {
        seen_.add(frame->rate);
        // Rate 1 throws a std::exception, rate 2 something else; frames 0 and 3 return normally.
        if (frame->rate == 1) {
            throw std::runtime_error("callback failed");
        }
        if (frame->rate == 2) {
            throw 7;
        }
    }),
              Result::SUCCESS);
    ASSERT_EQ(client_->startClient(), Result::SUCCESS);
    ASSERT_TRUE(waitForRuntimeStop());
    // Neither throw stops the reader: all four frames reach the callback.
    EXPECT_THAT(seen_.items(), ElementsAre(0u, 1u, 2u, 3u));
    const auto errors = log.errors();
    ASSERT_THAT(errors, SizeIs(2));
    // For a std::exception the log line is the prefix followed by what(); the other throw is
    // checked only by its prefix.
    EXPECT_EQ(errors[0], std::string(readError) + "callback failed");
    EXPECT_THAT(errors[1], ::testing::StartsWith(readError));
    client_.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

// The destructor joins the reader before the client's members go: a callback still running when
// another thread destroys the client finishes while they are all still there.
TEST_F(Reentrancy, DestructorWaitsForARunningCallback) {
    auto membersGone = std::make_shared<std::atomic<bool>>(false);
    // Released with the client's members: the state callback holds the only reference.
    std::shared_ptr<void> witness(nullptr, [membersGone](void*) { membersGone->store(true); });
    // The custom state callback holds the only copy of witness, so the deleter runs exactly when
    // the client releases the callback along with its other members.
    connect(3, [states = states_, witness = std::move(witness)](State state) { states->add(state); });
    ASSERT_FALSE(membersGone->load());
    Client* client = client_.get();
    std::atomic<bool> finished{false};
    std::atomic<bool> goneDuringCallback{false};
    ASSERT_EQ(
        client->registerCallback<Abi::HeartRate>([this, client, membersGone, &finished, &goneDuringCallback](
                                                     std::shared_ptr<Abi::HeartRate> frame) {
            seen_.add(frame->rate);
            // Until the destructor has begun (it stops the reader first), then long enough
            // for a destructor that did not wait to destroy the members.
            const auto deadline = std::chrono::steady_clock::now() + eventBound;
            // isRunning turns false when the destructor begins; the deadline keeps the callback
            // from waiting forever if it never does.
            while (client->isRunning() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // If the destructor had not waited for this callback, the members would be gone within
            // the 200 ms above and this would read true.
            goneDuringCallback = membersGone->load();
            finished = true;
        }),
        Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(seen_.waitForCount(1));
    client_.reset();
    // reset returned only after the callback finished, so the destructor waited for it.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(goneDuringCallback) << "the client's members went while its callback ran";
    // After destruction the state callback, and witness with it, have been released.
    EXPECT_TRUE(membersGone->load());
    EXPECT_TRUE(Testing::servedCleanly(runtime_->finish()));
}

// ---------------------------------------------------------------------------------------------------
// A legacy runtime: the connection judges the subscriptions and answers them itself

TEST(LegacyRuntime, ClientAnswersItsOwnSubscriptionsWhileAStreamRuns) {
    constexpr std::uint32_t streamFrames = 1500;
    // A runtime on ABI 1.0.0 streaming 1500 HeartRate frames from the READY on, so the client's
    // own answer has to come while the stream runs.
    StandinRuntime runtime({"--abi", "1.0.0", "--stream", "HeartRate", "--frames",
                            std::to_string(streamFrames), "--rate", "300", "--stream-start", "ready"});
    auto states = std::make_shared<StateLog>();
    auto client = connectClient(runtime, states);
    // Counts the delivered frames, so each result list can be paired with how many frames arrived
    // before it.
    auto frames = std::make_shared<std::atomic<std::uint32_t>>(0);
    // Each result list with the number of stream frames delivered before it.
    auto results =
        std::make_shared<Received<std::pair<std::shared_ptr<Abi::SubscriptionResultList>, std::uint32_t>>>();
    ASSERT_EQ(
        client->registerCallback<Abi::HeartRate>([frames](std::shared_ptr<Abi::HeartRate>) { ++*frames; }),
        Result::SUCCESS);
    ASSERT_EQ(client->registerCallback<Abi::SubscriptionResultList>(
                  [results, frames](std::shared_ptr<Abi::SubscriptionResultList> list) {
                      results->add({list, frames->load()});
                  }),
              Result::SUCCESS);
    // Three subscriptions, one for each case of the legacy check: a version the runtime lacks, a
    // type it does not support, and a type it serves.
    ASSERT_EQ(
        client->setSubscriptions(subscriptionsOf(
            {{MessageType::CognitiveLoad, "1.1.0"}, {MessageType::Audio, ""}, {MessageType::HeartRate, ""}})),
        Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    ASSERT_TRUE(results->waitForCount(1));
    // Pausing pushes a stale empty answer; the next start's real answer must still come, and last.
    ASSERT_EQ(client->pauseClient(), Result::SUCCESS);
    ASSERT_EQ(client->startClient(), Result::SUCCESS);
    // Waits until both real answers have arrived: the ones with three entries for the first start
    // and for the restart.
    ASSERT_TRUE(results->waitFor([](const auto& lists) {
        return std::count_if(lists.begin(), lists.end(), [](const auto& entry) {
                   return entry.first->getSubscriptionResults().size() == 3;
               }) == 2;
    }));
    const auto received = results->items();
    // Fewer than 1500 frames came before the last answer, so it did not wait in line behind the
    // whole stream.
    EXPECT_LT(received.back().second, streamFrames) << "the answer waited for the stream to end";
    EXPECT_EQ(received.back().first->getSubscriptionResults().size(), 3u)
        << "the stale empty answer came last";

    const auto& verdicts = received.front().first->getSubscriptionResults();
    ASSERT_THAT(verdicts, SizeIs(3));
    // The CognitiveLoad at 1.1.0 is refused for its version and the Audio one as not supported,
    // while HeartRate is approved unchecked and pinned to the runtime's version 1.0.0.
    EXPECT_EQ(verdicts[0].result, Abi::SubscriptionResultType::REJECTED);
    EXPECT_EQ(verdicts[0].error, Abi::SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR);
    EXPECT_EQ(verdicts[1].result, Abi::SubscriptionResultType::REJECTED);
    EXPECT_EQ(verdicts[1].error, Abi::SubscriptionResultErrorType::MESSAGE_NOT_SUPPORTED);
    EXPECT_EQ(verdicts[2].result, Abi::SubscriptionResultType::APPROVED);
    EXPECT_EQ(verdicts[2].error, Abi::SubscriptionResultErrorType::LEGACY_SUBSCRIPTION_NOT_CHECKED);
    EXPECT_EQ(verdicts[2].subscription.getVersionSemantic().toString(), "1.0.0");

    client.reset();
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    const auto lists = Testing::linesStartingWith(runtime, "received SubscriptionList");
    ASSERT_THAT(lists, SizeIs(3));
    // Only the approved subscription is sent, with its version set to 1.0.0; the refused ones
    // never reach the runtime.
    const std::string approved =
        "received SubscriptionList 1 [type=3 range=\"1.0.0\" sender=\"\" id=\"\" subId=\"\" location=\"\"]";
    // Sent by the first start, the pause and the restart.
    EXPECT_THAT(lists, ElementsAre(approved, "received SubscriptionList 0", approved));
    // The legacy runtime sends no result lists: every answer the client got was made by its own
    // connection.
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "sent SubscriptionResultList"), 0u);
}

}  // namespace
}  // namespace Qelt::Senvara
