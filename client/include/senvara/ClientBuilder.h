#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "senvara/Client.h"

namespace Qelt::Senvara {

// The handle of a client being created on a worker thread. Destroying it neither stops nor waits for
// the worker: a client nobody takes is destroyed on the worker once it is made.
class ClientBuilder {
public:
    // Starts the detached worker that connects and builds the client.
    ClientBuilder(const std::string& clientName, std::function<void(Client::State)> onStateChange);
    ClientBuilder(const ClientBuilder&) = delete;
    ClientBuilder& operator=(const ClientBuilder&) = delete;
    ~ClientBuilder();

    // Valid and the worker has finished; never blocks.
    bool isReady() const;
    // The client (or the error) has not been taken yet.
    bool valid() const;
    // Blocks until the worker has finished; throws std::logic_error "Not valid" when not valid.
    void wait() const;
    // Blocks as wait, then hands over the client or rethrows the worker's error; afterwards the handle
    // is no longer valid.
    std::unique_ptr<Client> get();

private:
    std::future<std::unique_ptr<Client>> result_;
    std::shared_ptr<std::atomic<bool>> done_;
};

// Creates a client on a worker thread: connects to the configured session port, runs the handshake
// and waits for the runtime's READY. Returns at once.
std::unique_ptr<ClientBuilder> startClientAsync(const std::string& clientName,
                                                std::function<void(Client::State)> onStateChange);

// The same on the calling thread.
std::unique_ptr<Client> createClient(const std::string& clientName,
                                     std::function<void(Client::State)> onStateChange);

}  // namespace Qelt::Senvara
