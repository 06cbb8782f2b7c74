#pragma once

#include <memory>

#include "messaging/transport/TransportConfig.h"

namespace zmq {
class context_t;
}

// The ZeroMQ context that every socket of one connection lives in. The messaging code reaches it through
// BaseNerimContext without naming ZeroMQ types; every socket keeps a shared pointer to it, so the context
// is destroyed only after the last socket, as ZeroMQ requires.
namespace Qelt::Senvara::Abi {

class BaseNerimContext {
public:
    // Keeps both pointers without owning them.
    BaseNerimContext(void* transportContext, TransportConfig* transportConfig)
        : transportContext_(transportContext), transportConfig_(transportConfig) {}
    BaseNerimContext(const BaseNerimContext&) = delete;
    BaseNerimContext& operator=(const BaseNerimContext&) = delete;

    // The zmq::context_t, or null.
    virtual void* getTransportContext() { return transportContext_; }
    // The configuration kept with the context, or null.
    virtual TransportConfig* getTransportConfig() { return transportConfig_; }
    virtual ~BaseNerimContext() = default;

private:
    void* transportContext_;
    TransportConfig* transportConfig_;
};

// Owns a ZeroMQ context with one I/O thread and at most 1023 sockets, and a copy of the configuration.
class NerimContext : public BaseNerimContext {
public:
    // Throw zmq::error_t when ZeroMQ cannot make a context.
    NerimContext();
    explicit NerimContext(const TransportConfig& config);
    // Waits until every socket of the context is closed (the shared ownership guarantees it).
    ~NerimContext() override;

private:
    NerimContext(std::unique_ptr<zmq::context_t> context, std::unique_ptr<TransportConfig> config);

    std::unique_ptr<TransportConfig> config_;
    std::unique_ptr<zmq::context_t> context_;  // declared last, so it is terminated before the config goes
};

}  // namespace Qelt::Senvara::Abi
