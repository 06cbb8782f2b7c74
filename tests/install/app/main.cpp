// An application on the installed library, written as the README shows it: connects to the runtime the
// registry names, subscribes to cognitive load 1.1.0 with a typed callback, takes the first three
// samples (waiting at most 10 s) and disconnects. Exit status 0 when all three arrived.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>

#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "senvara/ClientBuilder.h"

using namespace Qelt::Senvara;

int main() {
    constexpr int wanted = 3;
    std::mutex lock;  // guards received
    std::condition_variable arrived;
    int received = 0;
    try {
        std::unique_ptr<ClientBuilder> builder = startClientAsync("InstalledApp", [](Client::State) {});
        std::unique_ptr<Client> client = builder->get();  // throws when it cannot connect

        client->registerCallback<Abi::CognitiveLoad>([&](std::shared_ptr<Abi::CognitiveLoad> load) {
            std::cout << *load << std::endl;  // on the client's reader thread
            std::lock_guard<std::mutex> guard(lock);
            ++received;
            arrived.notify_one();
        });
        Abi::Subscription subscription = Abi::Subscription::forType<Abi::CognitiveLoad>();
        subscription.setVersionSemantic(Abi::MessageVersionSemantic("1.1.0"));
        Abi::SubscriptionList subscriptions;
        subscriptions.getSubscriptions().push_back(subscription);
        client->setSubscriptions(subscriptions);
        client->startClient();  // sends the subscriptions and starts the reader

        {
            std::unique_lock<std::mutex> guard(lock);
            arrived.wait_for(guard, std::chrono::seconds(10), [&] { return received >= wanted; });
        }
        client->disconnectClient();  // sends STOP; destroying the client joins its reader
    } catch (const std::exception& error) {
        std::cerr << "installed-app: " << error.what() << std::endl;
        return 1;
    }
    std::lock_guard<std::mutex> guard(lock);
    return received >= wanted ? 0 : 1;
}
