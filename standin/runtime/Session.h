#pragma once

#include <zmq.hpp>

#include "standin/runtime/Lifetime.h"
#include "standin/runtime/Options.h"

namespace Qelt::Senvara::Standin {

// Serves one client on the session socket: the handshake as the options choose it, then, after
// FINALIZE, its data channel (DataChannelServer). Returns when the session has ended; throws
// CheckFailed when the client sent something the protocol does not allow.
void serveSession(const Options& options, const Lifetime& lifetime, zmq::context_t& context,
                  zmq::socket_t& sessionSocket);

// The port a socket bound with a "*" or numeric port ended up on.
int boundPort(const zmq::socket_t& socket);

// Sets a data-channel socket up and binds it on 127.0.0.1 at a port the kernel picks.
void bindDataSocket(zmq::socket_t& socket);

}  // namespace Qelt::Senvara::Standin
