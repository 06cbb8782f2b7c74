#pragma once

#include <zmq.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "support/utils/ThreadOwner.h"

namespace Qelt::Senvara::Bench {

// Sends the same frame over and over from a PAIR socket until stopped; the send time-out lets it see the
// stop while the receiver has gone. Connects to the endpoint, or binds there when asked (endpoint() then
// tells the address bound). Owns its socket, which only its thread uses once started.
class FrameSender final : public Utils::ThreadOwner {
public:
    enum class Side { connect, bind };

    FrameSender(zmq::context_t& context, const std::string& endpoint, std::vector<std::uint8_t> frame,
                Side side = Side::connect)
        : ThreadOwner("bench-sender"), socket_(context, zmq::socket_type::pair), frame_(std::move(frame)) {
        socket_.set(zmq::sockopt::linger, 0);
        socket_.set(zmq::sockopt::sndtimeo, sendTimeoutMs);
        if (side == Side::bind) {
            socket_.bind(endpoint);
        } else {
            socket_.connect(endpoint);
        }
    }

    // The socket is closed only after the thread that uses it has ended.
    ~FrameSender() override {
        stop();
        join();
    }

    std::string endpoint() const { return socket_.get(zmq::sockopt::last_endpoint); }

private:
    static constexpr int sendTimeoutMs = 20;

    void run() override {
        while (isRunning()) {
            (void)socket_.send(zmq::buffer(frame_), zmq::send_flags::none);
        }
    }

    zmq::socket_t socket_;
    const std::vector<std::uint8_t> frame_;
};

}  // namespace Qelt::Senvara::Bench
