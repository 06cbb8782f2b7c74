/*
 * Tests NerimContext construction and the ZmqUtils helpers that make sockets and format errors.
 * The context tests check the ZeroMQ options of a default context, that a given TransportConfig is
 * copied, and that dropping the last reference ends the context once its sockets are closed. The
 * ZmqUtils tests pin the send poll timeout chosen for each message type and the error text format.
 * They also pin the errors for a null context, a context with no transport context, and a context
 * already shut down.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <stdexcept>
#include <string>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using Qelt::Senvara::Abi::BaseNerimContext;
using Qelt::Senvara::Abi::MessageType;
using Qelt::Senvara::Abi::NerimContext;
using Qelt::Senvara::Abi::SerializationLayer;
using Qelt::Senvara::Abi::TransportConfig;
using Qelt::Senvara::Abi::TransportLayer;
using Qelt::Senvara::MessagingSystem::getSendPollTimeout;
namespace ZmqUtils = Qelt::Senvara::MessagingSystem::ZmqUtils;

TEST(NerimContextTest, DefaultContextHasNoConfiguration) {
    NerimContext context;
    EXPECT_NE(context.getTransportContext(), nullptr);
    EXPECT_EQ(context.getTransportConfig(), nullptr);
    auto& zmqContext = Qelt::Testing::zmqContextOf(context);
    // Both values are libzmq's own defaults for a context.
    EXPECT_EQ(zmqContext.get(zmq::ctxopt::io_threads), 1);
    EXPECT_EQ(zmqContext.get(zmq::ctxopt::max_sockets), 1023);
}

TEST(NerimContextTest, KeepsItsOwnCopyOfTheConfiguration) {
    TransportConfig config{1, TransportLayer::TCP, SerializationLayer::PROTOBUF};
    NerimContext context(config);
    // Changing the caller's struct after construction must not reach the context's copy.
    config.transportLayer = TransportLayer::PAIR;
    const TransportConfig* kept = context.getTransportConfig();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->reserved, 1);
    EXPECT_EQ(kept->transportLayer, TransportLayer::TCP);
    EXPECT_EQ(kept->serializationLayer, SerializationLayer::PROTOBUF);
}

TEST(NerimContextTest, LastHolderOfAContextWithClosedSocketsEndsIt) {
    auto context = Qelt::Testing::makeContext();
    // The socket is closed before the reset because ending a ZeroMQ context waits for all its
    // sockets to close. The ten-second bound turns a hang into a failure.
    ZmqUtils::initZmqSocket(context, zmq::socket_type::pair)->close();
    Qelt::Testing::runBounded([&context] { context.reset(); }, std::chrono::seconds(10), "ending the context");
}

TEST(ZmqUtilsTest, SendPollTimeoutOfEveryType) {
    // Every value from 0 to 60 is checked: those in this set expect 50, and all others 0.
    const std::set<int> controlTypes{5, 6, 24, 31, 32, 33, 34, 35, 42, 43};
    for (int value = 0; value <= 60; ++value) {
        EXPECT_EQ(getSendPollTimeout(static_cast<MessageType>(value)), controlTypes.count(value) ? 50 : 0)
            << "type " << value;
    }
    // A value far outside the enumeration falls to 0 as well.
    EXPECT_EQ(getSendPollTimeout(static_cast<MessageType>(0xFFFFFFFFu)), 0);
}

TEST(ZmqUtilsTest, FormatsTheErrorNumberAndText) {
    const zmq::error_t error(EAGAIN);
    // 11 is EAGAIN's number on Linux, and the expected text ends with a space after the library's
    // message.
    EXPECT_EQ(ZmqUtils::formatZmqError(error),
              "Zmq error: Error Number: 11 Error Message: " + std::string(zmq_strerror(EAGAIN)) + " ");
}

TEST(ZmqUtilsTest, RefusesAMissingContext) {
    try {
        ZmqUtils::initZmqSocket(nullptr, zmq::socket_type::pair);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ZmqUtils.initZmqSocket error Nerim context is null");
    }
    try {
        // A context object whose transport context is null gets its own message, distinct from the
        // one for a null context pointer.
        ZmqUtils::initZmqSocket(std::make_shared<BaseNerimContext>(nullptr, nullptr), zmq::socket_type::pair);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ZmqUtils.initZmqSocket error Invalid Transport context provided by BaseNerimContext");
    }
}

TEST(ZmqUtilsTest, MakesSocketsOfTheType) {
    auto context = Qelt::Testing::makeContext();
    const auto socket = ZmqUtils::initZmqSocket(context, zmq::socket_type::req);
    EXPECT_EQ(socket->get(zmq::sockopt::type), ZMQ_REQ);
}

TEST(ZmqUtilsTest, SocketOnATerminatedContextIsATransportError) {
    auto context = Qelt::Testing::makeContext();
    // Shutting the ZeroMQ context down makes socket creation fail with ETERM, which initZmqSocket
    // reports as a TransportError. 0 is ZMQ_PAIR's socket type number.
    Qelt::Testing::zmqContextOf(*context).shutdown();
    try {
        ZmqUtils::initZmqSocket(context, zmq::socket_type::pair);
        ADD_FAILURE() << "no exception";
    } catch (const Qelt::Senvara::Abi::TransportError& error) {
        EXPECT_EQ(error.what(), "ZmqUtils.initZmqSocket error: " + ZmqUtils::formatZmqError(zmq::error_t(ETERM)) +
                                    "SocketType 0");
    }
}

}  // namespace
