#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <zmq.hpp>

#include "abi/messages/MessageTypes.h"
#include "messaging/transport/NerimContext.h"

namespace Qelt::Senvara::MessagingSystem {

namespace ZmqUtils {

// A socket of the type on the context's ZeroMQ context. std::invalid_argument for a null context or one
// without a ZeroMQ context, TransportError when ZeroMQ refuses; each logged at ERROR.
std::unique_ptr<zmq::socket_t> initZmqSocket(std::shared_ptr<Abi::BaseNerimContext> context,
                                             zmq::socket_type type);

// "Zmq error: Error Number: <n> Error Message: <text> ".
std::string formatZmqError(const zmq::error_t& error);

// zmq::poll that survives signals: an EINTR (a signal handler ran on this thread) polls again for the
// time that remains, so it never reaches the caller as an error. -1 waits without limit, 0 not at all.
// Returns the number of ready items; other failures throw zmq::error_t.
int poll(zmq::pollitem_t* items, std::size_t count, std::chrono::milliseconds timeout);

// Runs every step in order, also those after a step that threw, then rethrows the first failure: a
// close that stops half way leaves sockets open that the context waits for.
void runEveryStep(std::initializer_list<std::function<void()>> steps);

}  // namespace ZmqUtils

// How long a frame of the type may wait for the peer to take it: 50 ms for control, subscription,
// data-vault and connection messages, 0 (send at once or drop) for everything else.
int getSendPollTimeout(Abi::MessageType type);

}  // namespace Qelt::Senvara::MessagingSystem
