#pragma once

#include <zmq.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "standin/runtime/Lifetime.h"
#include "standin/runtime/Options.h"
#include "standin/runtime/SensorStream.h"
#include "standin/runtime/WireFrame.h"

namespace Qelt::Senvara::Standin {

// The runtime's end of one client's data channel after FINALIZE: sends what comes before READY and
// READY, answers subscription lists and data-vault actions, streams sensor frames, and ends on the
// client's STOP (after a short drain), or by vanishing.
class DataChannelServer {
public:
    // toClient is bound at the client's inbound endpoint, fromClient at its outbound endpoint.
    DataChannelServer(const Options& options, const Lifetime& lifetime, zmq::socket_t& toClient,
                      zmq::socket_t& fromClient, std::string connectionId);

    void run();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int burstFrames = 1024;
    static constexpr std::uint64_t streamRingFrames = 1024;
    enum class Action { Send, Vanish, StartStream };
    struct Outgoing {
        Action action = Action::Send;
        std::string frame;
        std::string event;  // printed once the frame is sent; empty: nothing
    };

    void enqueue(std::string frame, std::string event);
    void enqueueBeforeReady();
    void enqueueReady();
    std::string controlFrame(std::uint32_t messageType, const google::protobuf::MessageLite& body) const;
    std::string moduleSignalFrame(int signal) const;

    // Runs the actions at the front of the queue that send nothing; false once the channel vanished.
    bool runLocalActions();
    // The frame to send next, from the queue or the stream; null when nothing is due.
    const std::string* pendingFrame(Clock::time_point now);
    // Sends what is due, back to back, while the client's socket takes it (at most burstFrames).
    void sendDue(Clock::time_point now);
    bool vanishDue() const;
    void prepareStreamRing();
    std::chrono::milliseconds waitBound(Clock::time_point now) const;
    void frameSent();
    void streamFinished();
    void vanish();

    void receiveAll();
    void handleFrame(const std::string& bytes);
    void handleSubscriptions(const ReceivedFrame& frame);
    void handleDataVault(const ReceivedFrame& frame);
    void handleModuleSignal(const ReceivedFrame& frame);

    const Options& options_;
    const Lifetime& lifetime_;
    zmq::socket_t& toClient_;
    zmq::socket_t& fromClient_;
    const std::string connectionId_;
    const SensorType& streamType_;

    std::deque<Outgoing> queue_;
    std::optional<std::string> streamFrame_;  // generated, waiting for the client's socket to take it
    std::vector<std::string> streamRing_;     // at rate 0: the first frames, made once and sent in turn
    bool sendingStreamFrame_ = false;
    bool streaming_ = false;
    bool malformedQueued_ = false;
    std::uint64_t streamSent_ = 0;
    Clock::time_point streamStart_;
    bool subscriptionsSeen_ = false;
    bool recording_ = false;
    int recordings_ = 0;
    std::optional<Clock::time_point> drainEnd_;
    bool vanished_ = false;
};

}  // namespace Qelt::Senvara::Standin
