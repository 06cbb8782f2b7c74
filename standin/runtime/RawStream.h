#pragma once

#include <zmq.hpp>

#include "standin/runtime/Lifetime.h"
#include "standin/runtime/Options.h"

namespace Qelt::Senvara::Standin {

// --raw-stream: no session, no handshake. Binds a data channel's two PAIR sockets on 127.0.0.1, prints
// "raw stream on port N" (the one the client reads) and serves the channel as after a handshake, the
// stream starting right after READY; it ends with the program (a signal or its lifetime). The
// benchmarks' bare receive loop reads it.
void serveRawStream(const Options& options, const Lifetime& lifetime, zmq::context_t& context);

}  // namespace Qelt::Senvara::Standin
