/*
 * Checks that a data channel client build which throws on its serialization layer leaves no
 * outbound connection open and no half-built state for the second phase. WatchedPeer binds a pair
 * socket with a ZeroMQ socket monitor attached. A second pair socket reads that monitor's accept
 * and disconnect events and keeps a running count of open connections. The test builds against
 * that peer and expects the count back at zero, then asks for the second phase and expects the
 * phase-one precondition error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "messaging/channel/DataChannelBuilder.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using namespace std::chrono_literals;
using namespace Qelt::Senvara::Abi;
using Qelt::Senvara::MessagingSystem::DataChannelBuilder;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::PeerSocket;

// A bound peer that counts the connections made to it.
class WatchedPeer {
public:
    // The monitor is attached before the peer binds, so no accept can happen before events are
    // being published.
    explicit WatchedPeer(zmq::context_t& context)
        : peer_(context, zmq::socket_type::pair), watcher_(context, zmq::socket_type::pair) {
        const std::string location = ZmqSocketBuilder::createUniqueInprocUri().toString();
        // ZeroMQ publishes the chosen events on a pair socket bound at this inproc location; only
        // accepts and disconnects are asked for, since those two are all the count needs.
        if (zmq_socket_monitor(peer_.socket().handle(), location.c_str(),
                               ZMQ_EVENT_ACCEPTED | ZMQ_EVENT_DISCONNECTED) != 0) {
            throw zmq::error_t();
        }
        // Linger 0 means closing the watcher never waits on queued messages.
        watcher_.set(zmq::sockopt::linger, 0);
        watcher_.connect(location);
        peer_.bindLoopback();
    }
    // A null location stops the monitor before the member sockets are destroyed.
    ~WatchedPeer() { zmq_socket_monitor(peer_.socket().handle(), nullptr, 0); }

    Uri uri() const { return Uri(peer_.connectUri()); }

    // The connections still open once the events of the given time have been read.
    int openConnectionsAfter(std::chrono::milliseconds settle) {
        const auto deadline = std::chrono::steady_clock::now() + settle;
        for (auto now = std::chrono::steady_clock::now(); now < deadline;
             now = std::chrono::steady_clock::now()) {
            zmq::pollitem_t item{watcher_.handle(), 0, ZMQ_POLLIN, 0};
            zmq::poll(&item, 1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
            zmq::message_t event;
            zmq::message_t address;
            // Each monitor event arrives as two frames: the first begins with a 16-bit event
            // number and the second carries the endpoint address. A poll timeout or a failed read
            // just loops on, so the method always waits out the full settle time.
            if ((item.revents & ZMQ_POLLIN) == 0 || !watcher_.recv(event, zmq::recv_flags::dontwait) ||
                !watcher_.recv(address)) {
                continue;
            }
            std::uint16_t number = 0;
            std::memcpy(&number, event.data(), sizeof number);
            // Given the mask set in the constructor, any event other than an accept is a
            // disconnect. open_ carries over between calls, so one accept and then one disconnect
            // give 1 and then 0.
            open_ += number == ZMQ_EVENT_ACCEPTED ? 1 : -1;
        }
        return open_;
    }

private:
    PeerSocket peer_;
    zmq::socket_t watcher_;
    int open_ = 0;
};

// A client build that fails on the serialization layer leaves nothing pending: the outbound socket it
// connected goes at once, and a second phase is refused instead of adopting it.
TEST(DataChannelBuilderTest, FailedClientBuildLeavesNoSocketPending) {
    auto context = Qelt::Testing::makeContext();
    zmq::context_t& zmqContext = Qelt::Testing::zmqContextOf(*context);
    PeerSocket inboundPeer(zmqContext, zmq::socket_type::pair);
    inboundPeer.bindLoopback();
    WatchedPeer outboundPeer(zmqContext);
    // The failure text below shows the builder has no factory for the JSON layer, so the build is
    // made to fail at the serialization layer.
    const TransportConfig jsonDataConfig{1, TransportLayer::TCP, SerializationLayer::JSON};
    DataChannelBuilder builder(ConnectionIdentifier("client", *Qelt::Utils::createUuid()), jsonDataConfig,
                               context);
    try {
        builder.BuildClientDataChannel(Uri(inboundPeer.connectUri()), outboundPeer.uri());
        ADD_FAILURE() << "built with a serialization layer that has no factory";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "Unknown serialization type");
    }
    // Zero means the outbound peer either never accepted, or saw a disconnect for each accept
    // within the second.
    EXPECT_EQ(outboundPeer.openConnectionsAfter(1s), 0) << "the outbound socket stayed connected";

    PeerSocket phaseTwoPeer(zmqContext, zmq::socket_type::pair);
    phaseTwoPeer.bindLoopback();
    try {
        // A freshly bound peer makes sure the refusal comes from the builder's state and not from
        // an unreachable address.
        builder.BuildDataChannelPhaseTwo(Uri(phaseTwoPeer.connectUri()));
        ADD_FAILURE() << "the second phase adopted the failed build's socket";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "Must call BuildDataChannelPhaseOne() before BuildDataChannelPhaseTwo()");
    }
}

}  // namespace
