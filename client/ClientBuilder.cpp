#include "senvara/ClientBuilder.h"

#include <stdexcept>
#include <thread>
#include <utility>

#include "senvara/NerimConnection.h"
#include "support/utils/ThreadNaming.h"

namespace Qelt::Senvara {

namespace {

// The name of every creation worker (at most 15 bytes, the limit of thread names here).
constexpr char creationThreadName[] = "SenvaraCreate";

void buildClient(const std::string& clientName, const std::function<void(Client::State)>& onStateChange,
                 std::promise<std::unique_ptr<Client>>& promise, std::atomic<bool>& done) {
    Qelt::Utils::setCurrentThreadName(creationThreadName);
    try {
        promise.set_value(createClient(clientName, onStateChange));
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    // After the promise: isReady never reports a result that get would still wait for.
    done.store(true);
}

}  // namespace

ClientBuilder::ClientBuilder(const std::string& clientName, std::function<void(Client::State)> onStateChange)
    : done_(std::make_shared<std::atomic<bool>>(false)) {
    std::promise<std::unique_ptr<Client>> promise;
    result_ = promise.get_future();
    // Detached: the handle may go first; a client nobody takes dies with the promise on this thread.
    std::thread([clientName, onStateChange = std::move(onStateChange), promise = std::move(promise),
                 done = done_]() mutable {
        buildClient(clientName, onStateChange, promise, *done);
    }).detach();
}

ClientBuilder::~ClientBuilder() = default;

bool ClientBuilder::isReady() const {
    return valid() && done_->load();
}

bool ClientBuilder::valid() const {
    return result_.valid();
}

void ClientBuilder::wait() const {
    if (!valid()) {
        throw std::logic_error("Not valid");
    }
    result_.wait();
}

std::unique_ptr<Client> ClientBuilder::get() {
    wait();
    return result_.get();
}

std::unique_ptr<ClientBuilder> startClientAsync(const std::string& clientName,
                                                std::function<void(Client::State)> onStateChange) {
    return std::make_unique<ClientBuilder>(clientName, std::move(onStateChange));
}

std::unique_ptr<Client> createClient(const std::string& clientName,
                                     std::function<void(Client::State)> onStateChange) {
    std::function<void(Client::State)> callback = std::move(onStateChange);
    auto connection = std::make_unique<NerimConnection>(clientName, 0);
    return std::make_unique<Client>(std::move(connection), std::move(callback));
}

}  // namespace Qelt::Senvara
