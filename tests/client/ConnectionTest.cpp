// The connection's own message buffer and its answers for a legacy runtime.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "client/ClientConnectionHandshaker.h"
#include "senvara/NerimConnection.h"
#include "senvara/SharedMessageBuffer.h"
#include "support/errors/Errors.h"
#include "tests/client/ScriptedTransports.h"

namespace Qelt::Senvara {
namespace {

using Abi::MessageType;
using Abi::Subscription;
using Abi::SubscriptionList;
using Abi::SubscriptionResult;
using Abi::SubscriptionResultErrorType;
using Abi::SubscriptionResultList;
using Abi::SubscriptionResultType;
using ::testing::ElementsAre;

// Turns a frame back into a result list, so tests can compare it with the list that was pushed or
// with the answer the connection built.
SubscriptionResultList decodeResults(const Abi::IMessage& frame) {
    return *Abi::ProtobufInboundMessageFactory().convert<SubscriptionResultList>(frame);
}

// Gives one result per verdict, each with SUCCESS_NO_ERROR and a heart-rate subscription, so two
// lists differ only in their verdicts and their length; {REJECTED, PENDING} gives two results.
SubscriptionResultList resultsOf(std::initializer_list<SubscriptionResultType> verdicts) {
    SubscriptionResultList list;
    for (const auto verdict : verdicts) {
        list.getSubscriptionResults().emplace_back(verdict, SubscriptionResultErrorType::SUCCESS_NO_ERROR,
                                                   Subscription::forType<Abi::HeartRate>());
    }
    return list;
}

// The buffer is first in, first out. Popping it when empty gives null instead of blocking. Its
// size counts frames, not results: the second list holds two results but counts as one.
TEST(SharedMessageBuffer, FramesLeaveInPushOrder) {
    SharedMessageBuffer buffer;
    EXPECT_EQ(buffer.pop(), nullptr);
    EXPECT_TRUE(buffer.empty());
    const auto first = resultsOf({SubscriptionResultType::APPROVED});
    const auto second = resultsOf({SubscriptionResultType::REJECTED, SubscriptionResultType::PENDING});
    buffer.pushMessage(first);
    buffer.pushMessage(second);
    EXPECT_EQ(buffer.size(), 2u);
    const auto popped = buffer.pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(decodeResults(*popped), first);
    EXPECT_EQ(buffer.size(), 1u);
    EXPECT_EQ(decodeResults(*buffer.pop()), second);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.pop(), nullptr);
}

// Even a list with no results becomes a frame typed SubscriptionResultList, sent by
// "SharedMessageBuffer" with an empty destination. That sender name is what marks an answer as
// coming from the buffer rather than from the channel.
TEST(SharedMessageBuffer, FramesAnEmptyListUnderItsOwnName) {
    SharedMessageBuffer buffer;
    buffer.pushMessage(SubscriptionResultList());
    const auto frame = buffer.pop();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPackageDeclaration().getMessageType(), MessageType::SubscriptionResultList);
    EXPECT_EQ(frame->getPackageDeclaration().getSender(), "SharedMessageBuffer");
    EXPECT_EQ(frame->getPackageDeclaration().getDestination(), "");
    EXPECT_TRUE(decodeResults(*frame).getSubscriptionResults().empty());
}

// One subscription to send to a legacy connection, and the single result the connection should
// answer with; resultRange is the answer's version range as text.
struct LegacyVerdictCase {
    std::string name;
    MessageType type;
    std::string range;
    SubscriptionResultType result;
    SubscriptionResultErrorType error;
    std::string resultRange;
};

// Lets gtest print the case by its name.
void PrintTo(const LegacyVerdictCase& c, std::ostream* os) {
    *os << c.name;
}

class LegacyVerdicts : public ::testing::TestWithParam<LegacyVerdictCase> {};

// With the legacy ABI version, send() both forwards the list to the channel and buffers the
// connection's own verdict. receive then hands back that buffered frame first.
TEST_P(LegacyVerdicts, ConnectionJudgesTheSubscriptionItself) {
    const LegacyVerdictCase& test = GetParam();
    const auto script = std::make_shared<Testing::TransportScript>();
    NerimConnection connection(Testing::makeScriptedChannel(script), legacyAbiVersion);
    SubscriptionList list;
    list.getSubscriptions().emplace_back(test.type, Abi::SensorInfo(), "app",
                                         Abi::MessageVersionSemantic(test.range));

    ASSERT_EQ(connection.send(std::make_shared<SubscriptionList>(list)), NerimConnection::SendResult::SENT);
    const auto frame = connection.receive(-1);  // the buffered answer, without waiting for the channel
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPackageDeclaration().getSender(), "SharedMessageBuffer");
    const SubscriptionResultList results = decodeResults(*frame);
    ASSERT_EQ(results.getSubscriptionResults().size(), 1u);
    const SubscriptionResult& result = results.getSubscriptionResults()[0];
    EXPECT_EQ(result.result, test.result);
    EXPECT_EQ(result.error, test.error);
    EXPECT_EQ(result.subscription.getType(), test.type);
    EXPECT_EQ(result.subscription.getSender(), "app");
    EXPECT_EQ(result.subscription.getVersionSemantic().toString(), test.resultRange);
    // The list still reaches the channel exactly once, beside the buffered answer.
    EXPECT_THAT(script->sentTypes(), ElementsAre(MessageType::SubscriptionList));
}

// An unmet range is rejected and keeps its own range. An empty or met range is approved and
// rewritten to "1.0.0", with LEGACY_SUBSCRIPTION_NOT_CHECKED. A type the legacy version does not
// support is rejected with MESSAGE_NOT_SUPPORTED and an empty range.
INSTANTIATE_TEST_SUITE_P(
    Connection, LegacyVerdicts,
    ::testing::Values(
        LegacyVerdictCase{"RangeNotMetBy1_0_0", MessageType::CognitiveLoad, "1.1.0",
                          SubscriptionResultType::REJECTED,
                          SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR, "1.1.0"},
        LegacyVerdictCase{"AnyVersionApprovedAs1_0_0", MessageType::CognitiveLoad, "",
                          SubscriptionResultType::APPROVED,
                          SubscriptionResultErrorType::LEGACY_SUBSCRIPTION_NOT_CHECKED, "1.0.0"},
        LegacyVerdictCase{"RangeMetApprovedAs1_0_0", MessageType::HeartRate, ">=1.0.0",
                          SubscriptionResultType::APPROVED,
                          SubscriptionResultErrorType::LEGACY_SUBSCRIPTION_NOT_CHECKED, "1.0.0"},
        LegacyVerdictCase{"TypeUnknownTo1_0_0", MessageType::Audio, "", SubscriptionResultType::REJECTED,
                          SubscriptionResultErrorType::MESSAGE_NOT_SUPPORTED, ""}),
    [](const ::testing::TestParamInfo<LegacyVerdictCase>& info) { return info.param.name; });

// A null type with any version is a wildcard. Here it expands into one approved result per type
// that the legacy version supports.
TEST(LegacyConnection, WildcardBecomesOneApprovalPerTypeOf1_0_0) {
    NerimConnection connection(Testing::makeScriptedChannel(std::make_shared<Testing::TransportScript>()),
                               legacyAbiVersion);
    SubscriptionList list;
    list.getSubscriptions().emplace_back(MessageType::null, Abi::SensorInfo(), "", Abi::anyMessageVersion());
    const SubscriptionResultList results = connection.makeLegacySubscriptionResults(list);
    std::set<MessageType> types;
    for (const SubscriptionResult& result : results.getSubscriptionResults()) {
        EXPECT_EQ(result.result, SubscriptionResultType::APPROVED) << result;
        types.insert(result.subscription.getType());
    }
    EXPECT_EQ(types, Abi::MessageTypeTraits::getSupportedTypes(legacyAbiVersion));
    // Equal sizes of set and list prove that no type was approved twice.
    EXPECT_EQ(types.size(), results.getSubscriptionResults().size());
}

// A null message throws the same SerializationError whether the connection is legacy or current,
// so neither send path lets it through.
TEST(LegacyConnection, NullMessageIsRefusedOnEveryRoad) {
    for (const semver::version& abi : {legacyAbiVersion, Abi::currentAbiVersion}) {
        NerimConnection connection(Testing::makeScriptedChannel(std::make_shared<Testing::TransportScript>()),
                                   abi);
        // Only legacyAbiVersion makes a connection legacy; the current version does not.
        EXPECT_TRUE(connection.isLegacyRuntime() == (abi == legacyAbiVersion));
        try {
            connection.send(std::shared_ptr<SubscriptionList>());
            FAIL() << "no exception";
        } catch (const Abi::SerializationError& error) {
            EXPECT_STREQ(error.what(), "Cannot send an null message");
        }
    }
}

// 1.0.1 is already not legacy, and Audio is supported there. The list goes only to the channel, so
// receive(0) finds nothing buffered and gives null.
TEST(CurrentConnection, SendsStraightToTheChannelAndBuffersNothing) {
    const auto script = std::make_shared<Testing::TransportScript>();
    NerimConnection connection(Testing::makeScriptedChannel(script), semver::version(1, 0, 1));
    EXPECT_FALSE(connection.isLegacyRuntime());
    EXPECT_TRUE(connection.isMessageTypeSupported(MessageType::Audio));
    EXPECT_EQ(connection.send(std::make_shared<SubscriptionList>()), NerimConnection::SendResult::SENT);
    EXPECT_EQ(connection.receive(0), nullptr);
    EXPECT_THAT(script->sentTypes(), ElementsAre(MessageType::SubscriptionList));
}

// The constructor itself throws ProtocolError for a null channel, so no connection object exists
// without one.
TEST(AdoptingConnection, RefusesANullChannel) {
    try {
        NerimConnection connection(nullptr, Abi::currentAbiVersion);
        FAIL() << "no exception";
    } catch (const Abi::ProtocolError& error) {
        EXPECT_STREQ(error.what(), "null channel provided to connection");
    }
}

// Only the major parts are compared, so a prerelease such as 1.1.0-beta.1 passes. 0.0.0 fails in
// either position, so the handshaker's zero version before accepting never counts as compatible.
TEST(Handshaker, AbiVersionsAreCompatibleWhenTheirMajorsMatch) {
    const semver::version client = Abi::currentAbiVersion;
    EXPECT_TRUE(isAbiVersionCompatible(semver::version(1, 0, 0), client));
    EXPECT_TRUE(isAbiVersionCompatible(semver::version(1, 7, 2), client));
    EXPECT_TRUE(isAbiVersionCompatible(semver::version(1, 1, 0, semver::prerelease::beta, 1), client));
    EXPECT_FALSE(isAbiVersionCompatible(semver::version(2, 0, 0), client));
    EXPECT_FALSE(isAbiVersionCompatible(semver::version(0, 0, 0), client));
    EXPECT_FALSE(isAbiVersionCompatible(client, semver::version(0, 0, 0)));
}

// A fresh handshaker reports version 0.0.0 and a time-out of 5000. Its first message is CONNECT
// with the client's name and handshake version 1. A second call throws, because the connect
// message is all it has to send in this state, and asking for the channel throws too.
TEST(Handshaker, BeforeAcceptItHasNoVersionAndNoChannel) {
    ClientConnectionHandshaker handshaker("client", nullptr);
    EXPECT_EQ(handshaker.getAbiVersion(), semver::version(0, 0, 0));
    EXPECT_EQ(handshaker.getTimeout(), 5000);
    const auto connect = handshaker.getNextMessage();
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->signal, Abi::SessionControlSignalType::CONNECT);
    EXPECT_EQ(connect->connectionName, "client");
    EXPECT_THAT(connect->handshakeVersions, ElementsAre(1));
    try {
        handshaker.getNextMessage();
        FAIL() << "no exception";
    } catch (const Abi::ProtocolError& error) {
        EXPECT_STREQ(error.what(), "ClientHandshaker has no message to send");
    }
    try {
        handshaker.getBuiltChannel();
        FAIL() << "no exception";
    } catch (const Abi::ProtocolError& error) {
        EXPECT_STREQ(error.what(), "Attempted to get channel before it was finished being built");
    }
}

}  // namespace
}  // namespace Qelt::Senvara
