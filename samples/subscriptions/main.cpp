// The console program: connects to the runtime, subscribes to cognitive-load messages of version range
// 1.1.0, prints the runtime's verdict on the subscription, waits at most 500 ms for it and disconnects.
// Subscription results go to standard output; errors and the disconnect notice to standard error. Exit
// status 1 when no client could be created or a later step failed, else 0.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "abi/messages/MessageVersion.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "senvara/Client.h"
#include "senvara/ClientBuilder.h"
#include "support/errors/Errors.h"

using Qelt::Senvara::Client;
using Qelt::Senvara::ClientBuilder;
using Qelt::Senvara::Abi::CognitiveLoad;
using Qelt::Senvara::Abi::HandshakeError;
using Qelt::Senvara::Abi::MessageVersionSemantic;
using Qelt::Senvara::Abi::ProtocolError;
using Qelt::Senvara::Abi::Subscription;
using Qelt::Senvara::Abi::SubscriptionList;
using Qelt::Senvara::Abi::SubscriptionResultList;
using Qelt::Senvara::Abi::SubscriptionResultType;
using Qelt::Senvara::Abi::TransportError;

std::condition_variable waitCondition;
std::mutex waitMutex;  // guards connected and subscriptionResultReceived
bool connected = false;
bool subscriptionResultReceived = false;

struct ClientBuildResult {
    std::unique_ptr<Client> client;
    std::string error;
};

constexpr std::chrono::milliseconds resultWait{500};
const char* const buildErrorPrefix = "Error building client: ";
// A failure once the client exists is not one of building it.
const char* const runErrorPrefix = "Error running client: ";

void onClientStateChange(Client::State state) {
    {
        std::lock_guard<std::mutex> lock(waitMutex);
        switch (state) {
            case Client::State::PAUSED:
            case Client::State::RUNNING:
                connected = true;
                break;
            case Client::State::DISCONNECTED:
                std::cerr << "Senvara Client Disconnected." << std::endl;
                connected = false;
                break;
        }
    }
    waitCondition.notify_one();
}

void onSubscriptionResultList(std::shared_ptr<SubscriptionResultList> results) {
    {
        std::lock_guard<std::mutex> lock(waitMutex);
        for (const auto& result : results->getSubscriptionResults()) {
            switch (result.result) {
                case SubscriptionResultType::APPROVED:
                    std::cout << "Subscription Approved: " << result << std::endl;
                    break;
                case SubscriptionResultType::REJECTED:
                    std::cout << "Subscription Rejected: " << result << std::endl;
                    break;
                case SubscriptionResultType::PENDING:
                    std::cout << "Subscription Pending: " << result << std::endl;
                    break;
                default:
                    break;
            }
        }
        subscriptionResultReceived = true;
    }
    waitCondition.notify_one();
}

bool waitPredicate() {
    return !connected || subscriptionResultReceived;
}

ClientBuildResult buildClient(std::unique_ptr<ClientBuilder> builder) {
    ClientBuildResult result;
    if (!builder) {
        result.error = "Error builder was a nullptr";
        return result;
    }
    try {
        result.client = builder->get();
        builder.reset();
    } catch (const HandshakeError& error) {
        result.error = std::string("Could not connect to runtime HandshakeError : ") + error.what();
    } catch (const TransportError& error) {
        result.error = std::string("Could not connect to runtime TransportError : ") + error.what();
    } catch (const ProtocolError& error) {
        result.error = std::string("Could not connect to runtime ProtocolError : ") + error.what();
    } catch (const std::invalid_argument& error) {
        result.error = std::string("Could not connect to runtime invalid_argument : ") + error.what();
    } catch (const std::logic_error& error) {
        result.error = std::string("Could not connect to runtime logic_error : ") + error.what();
    } catch (const std::exception& error) {
        // Anything else (a lost data channel during the ready wait, a failed UUID, a system error, no
        // memory) is a failed creation too, not a reason to end with std::terminate.
        result.error = std::string("Could not connect to runtime exception : ") + error.what();
    } catch (...) {
        result.error = "Could not connect to runtime: unknown error";
    }
    return result;
}

int main(int /*argc*/, char** /*argv*/) {
    // Leaving main destroys the client, which joins its reader and closes the connection. Whatever the
    // steps throw ends the program with the error line and status 1 rather than with std::terminate.
    std::unique_ptr<Client> client;
    try {
        const std::string clientName = "SenvaraMessageVersionClient";
        const std::function<void(Client::State)> stateCallback = onClientStateChange;
        std::unique_ptr<ClientBuilder> clientBuilder = Qelt::Senvara::startClientAsync(clientName, stateCallback);
        ClientBuildResult cbResult = buildClient(std::move(clientBuilder));
        if (!cbResult.client) {
            std::cerr << buildErrorPrefix << cbResult.error << std::endl;
            return 1;
        }
        client = std::move(cbResult.client);

        auto subList = std::make_shared<SubscriptionList>();
        client->registerCallback<SubscriptionResultList>(onSubscriptionResultList);
        Subscription cogLoadSub = Subscription::forType<CognitiveLoad>();
        cogLoadSub.setVersionSemantic(MessageVersionSemantic("1.1.0"));
        subList->getSubscriptions().push_back(cogLoadSub);
        client->setSubscriptions(*subList);
        client->startClient();
        {
            std::unique_lock<std::mutex> lock(waitMutex);
            if (connected && !subscriptionResultReceived) {
                waitCondition.wait_for(lock, resultWait, waitPredicate);
            }
        }
        // Unlocked first: the state callback that disconnectClient makes on this thread takes waitMutex.
        client->disconnectClient();
    } catch (const std::exception& error) {
        std::cerr << (client ? runErrorPrefix : buildErrorPrefix) << error.what() << std::endl;
        return 1;
    } catch (...) {
        std::cerr << (client ? runErrorPrefix : buildErrorPrefix) << "unknown error" << std::endl;
        return 1;
    }
    return 0;
}
