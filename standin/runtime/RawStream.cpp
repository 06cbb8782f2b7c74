#include "standin/runtime/RawStream.h"

#include <string>

#include "standin/runtime/DataChannel.h"
#include "standin/runtime/Events.h"
#include "standin/runtime/Session.h"

namespace Qelt::Senvara::Standin {

namespace {

// The sender text of a session's frames has this length: a client name, "_" and a UUID.
const std::string rawSender = "RawStream_00000000-0000-4000-8000-000000000000";

}  // namespace

void serveRawStream(const Options& options, const Lifetime& lifetime, zmq::context_t& context) {
    zmq::socket_t toClient(context, zmq::socket_type::pair);
    zmq::socket_t fromClient(context, zmq::socket_type::pair);
    bindDataSocket(toClient);
    bindDataSocket(fromClient);
    printEvent("raw stream on port " + std::to_string(boundPort(toClient)));
    // The very data channel of a session, so the frames are made and paced by the same code; the
    // stream starts with READY and nothing is ever received.
    Options streamOnly = options;
    streamOnly.streamStart = StreamStart::Ready;
    DataChannelServer(streamOnly, lifetime, toClient, fromClient, rawSender).run();
}

}  // namespace Qelt::Senvara::Standin
