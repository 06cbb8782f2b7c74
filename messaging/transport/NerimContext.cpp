#include "messaging/transport/NerimContext.h"

#include <utility>

#include <zmq.hpp>

namespace Qelt::Senvara::Abi {

namespace {

// One I/O thread serves the few sockets of a connection.
std::unique_ptr<zmq::context_t> makeTransportContext() {
    auto context = std::make_unique<zmq::context_t>();
    context->set(zmq::ctxopt::io_threads, 1);
    context->set(zmq::ctxopt::max_sockets, 1023);
    return context;
}

}  // namespace

NerimContext::NerimContext() : NerimContext(makeTransportContext(), nullptr) {}

NerimContext::NerimContext(const TransportConfig& config)
    : NerimContext(makeTransportContext(), std::make_unique<TransportConfig>(config)) {}

NerimContext::NerimContext(std::unique_ptr<zmq::context_t> context, std::unique_ptr<TransportConfig> config)
    : BaseNerimContext(context.get(), config.get()), config_(std::move(config)), context_(std::move(context)) {}

// zmq::context_t terminates the context, retrying while a signal interrupts the wait for its sockets.
NerimContext::~NerimContext() = default;

}  // namespace Qelt::Senvara::Abi
