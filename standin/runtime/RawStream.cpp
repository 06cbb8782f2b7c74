#include "standin/runtime/RawStream.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "standin/runtime/Events.h"
#include "standin/runtime/SensorStream.h"
#include "standin/runtime/Session.h"

namespace Qelt::Senvara::Standin {

namespace {

using Clock = std::chrono::steady_clock;

// The sender text of a session's frames has this length: a client name, "_" and a UUID.
const std::string rawSender = "RawStream_00000000-0000-4000-8000-000000000000";

}  // namespace

void serveRawStream(const Options& options, const Lifetime& lifetime, zmq::context_t& context) {
    const SensorType* type = findSensorType(options.streamType);
    if (type == nullptr) {
        throw std::invalid_argument("unknown stream type " + options.streamType);
    }
    zmq::socket_t socket(context, zmq::socket_type::pair);
    socket.set(zmq::sockopt::linger, 1000);
    socket.bind("tcp://127.0.0.1:*");
    printEvent("raw stream on port " + std::to_string(boundPort(socket)));

    // The first frame waits for the receiver; the pace counts from when it was taken.
    Clock::time_point start;
    for (std::uint64_t sent = 0; sent < options.frames;) {
        if (options.rate > 0 && sent > 0) {
            const auto due =
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(sent) / options.rate));
            const auto now = Clock::now();
            if (now < due) {
                lifetime.poll(nullptr, 0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
                continue;
            }
        }
        const std::string frame = makeSensorFrame(*type, sent, rawSender);
        zmq_pollitem_t items[] = {{socket.handle(), 0, ZMQ_POLLOUT, 0}};
        while ((items[0].revents & ZMQ_POLLOUT) == 0) {
            lifetime.poll(items, 1, std::chrono::milliseconds(50));
        }
        if (!socket.send(zmq::buffer(frame), zmq::send_flags::dontwait)) {
            continue;
        }
        if (sent == 0) {
            start = Clock::now();
        }
        ++sent;
    }
    printEvent("stream done " + std::to_string(options.frames));
}

}  // namespace Qelt::Senvara::Standin
