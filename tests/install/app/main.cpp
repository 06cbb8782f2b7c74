// Connects to the runtime configured in the registry, subscribes to cognitive load, waits (at most 10 s)
// for the runtime's verdict and disconnects. Exit status 0 when the subscription was approved.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>

#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "senvara/ClientBuilder.h"

namespace Abi = Qelt::Senvara::Abi;
using Qelt::Senvara::Client;

int main() {
    std::mutex lock;  // guards approved and answered
    std::condition_variable answer;
    bool approved = false;
    bool answered = false;
    try {
        std::unique_ptr<Client> client = Qelt::Senvara::createClient("InstalledApp", [](Client::State) {});
        client->registerCallback<Abi::SubscriptionResultList>([&](std::shared_ptr<Abi::SubscriptionResultList> results) {
            std::lock_guard<std::mutex> guard(lock);
            for (const auto& result : results->getSubscriptionResults()) {
                std::cout << result << std::endl;
                approved = result.result == Abi::SubscriptionResultType::APPROVED;
            }
            answered = true;
            answer.notify_one();
        });
        Abi::SubscriptionList subscriptions;
        subscriptions.getSubscriptions().push_back(Abi::Subscription::forType<Abi::CognitiveLoad>());
        client->setSubscriptions(subscriptions);
        client->startClient();
        {
            std::unique_lock<std::mutex> guard(lock);
            answer.wait_for(guard, std::chrono::seconds(10), [&] { return answered; });
        }
        client->disconnectClient();
    } catch (const std::exception& error) {
        std::cerr << "installed-app: " << error.what() << std::endl;
        return 1;
    }
    std::lock_guard<std::mutex> guard(lock);
    return approved ? 0 : 1;
}
