#pragma once

#include <zmq.hpp>

#include "standin/runtime/Lifetime.h"
#include "standin/runtime/Options.h"

namespace Qelt::Senvara::Standin {

// --raw-stream: no session, no handshake. Binds one PAIR socket on 127.0.0.1, prints "raw stream on
// port N" and sends the stream frames (--stream, --frames, --rate) to whoever connects, paced and
// generated as on a data channel; then "stream done N". The benchmarks' bare receive loop reads it.
void serveRawStream(const Options& options, const Lifetime& lifetime, zmq::context_t& context);

}  // namespace Qelt::Senvara::Standin
