#include "senvara/Client.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "senvara/NerimConnection.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara {

using Abi::IMessage;
using Abi::MessageType;

namespace {

// The name of every client's reader thread (at most 15 bytes, the limit of thread names here).
constexpr char readerThreadName[] = "SenvaraReader";

constexpr char readErrorText[] = "Unexpected exception when reading channel ";

// The reader's longest wait for a frame. It is woken at once when stopped; the bound matters only when
// that wake-up fails, and keeps the destructor's join from waiting for ever.
constexpr int readerWaitMs = 1000;

// The clients whose state callback runs on this thread, innermost last (a state callback may call its
// client again, which reports anew).
thread_local std::vector<const Client*> stateCallbacksOnThisThread;

// The refusal of an operation that needs RUNNING.
Client::Result notRunningResult(Client::State state) {
    return state == Client::State::DISCONNECTED ? Client::Result::DISCONNECTED : Client::Result::NOT_RUNNING;
}

// A message the runtime did not take is a failed operation; one a legacy runtime does not know was
// never meant to reach it.
Client::Result resultOf(NerimConnection::SendResult sent) {
    return sent == NerimConnection::SendResult::NOT_SENT ? Client::Result::FAILED : Client::Result::SUCCESS;
}

}  // namespace

Client::Client(std::unique_ptr<NerimConnection> connection, std::function<void(State)> onStateChange)
    : ThreadOwner(readerThreadName),
      connection_(std::move(connection)),
      onStateChange_(std::move(onStateChange)) {
    if (!connection_) {
        SENVARA_LOG_WARN(clientLogModule, "A connection was not passed to the client.");
        throw std::invalid_argument("invalid parameters, no connection");
    }
    if (!onStateChange_) {
        SENVARA_LOG_WARN(clientLogModule, "Nullptr given to client for onStateChange callback");
        throw std::invalid_argument(
            "invalid parameters, nullptr cannot be supplied as onStateChange for client");
    }
}

Client::~Client() {
    const bool onReader = getThreadId() == std::this_thread::get_id();
    // Only this thread's own state callback counts: another thread may destroy the client while the
    // reader runs it, since the reader is joined below.
    if (std::find(stateCallbacksOnThisThread.begin(), stateCallbacksOnThisThread.end(), this) !=
        stateCallbacksOnThisThread.end()) {
        SENVARA_LOG_ERROR(clientLogModule,
                          "A client is being destroyed while its state callback runs; this is not supported");
    }
    // The reader must be gone before the members it uses; the ThreadOwner base would join only after
    // this part of the object is destroyed. On the reader itself (a data callback destroying its
    // client) it cannot be joined: it sees alive_ cleared and leaves without touching the client.
    alive_->store(false);
    stop();
    try {
        interruptRecv();
    } catch (const std::exception& error) {
        SENVARA_LOG_WARN(clientLogModule,
                         "Could not wake the reader while destroying the client: " << error.what());
    } catch (...) {
        SENVARA_LOG_WARN(clientLogModule,
                         "Could not wake the reader while destroying the client: unknown error");
    }
    if (!onReader) {
        join();
    }
}

Client::Result Client::startClient() {
    std::lock_guard<std::recursive_mutex> stateGuard(stateLock_);
    const State previous = state_.load();
    if (previous != State::PAUSED) {
        return previous == State::DISCONNECTED ? Result::DISCONNECTED : Result::ALREADY_RUNNING;
    }
    state_.store(State::RUNNING);
    NerimConnection::SendResult sent = NerimConnection::SendResult::SENT;
    try {
        std::lock_guard<std::mutex> sendGuard(sendLock_);
        sent = connection_->send(std::make_shared<Abi::SubscriptionList>(subscriptions_));
    } catch (...) {
        // The reader was not started and nothing was reported: stay startable.
        state_.store(previous);
        throw;
    }
    start();
    reportState();
    // A list the runtime did not take leaves the client RUNNING all the same; the caller is told.
    return resultOf(sent);
}

Client::Result Client::pauseClient() {
    std::lock_guard<std::recursive_mutex> stateGuard(stateLock_);
    const State current = state_.load();
    if (current != State::RUNNING) {
        return notRunningResult(current);
    }
    state_.store(State::PAUSED);
    NerimConnection::SendResult sent = NerimConnection::SendResult::SENT;
    try {
        std::lock_guard<std::mutex> sendGuard(sendLock_);
        sent = connection_->send(std::make_shared<Abi::SubscriptionList>());
    } catch (...) {
        // Nothing was reported: stay RUNNING, as a failed startClient stays PAUSED.
        state_.store(current);
        throw;
    }
    reportState();
    return resultOf(sent);
}

Client::Result Client::disconnectClient() {
    std::lock_guard<std::recursive_mutex> stateGuard(stateLock_);
    if (state_.load() == State::DISCONNECTED) {
        return Result::DISCONNECTED;
    }
    state_.store(State::DISCONNECTED);
    stop();
    // A failed wake-up or STOP must not leave callbacks behind: finish the teardown, then report the
    // first failure.
    std::exception_ptr failure;
    NerimConnection::SendResult stopSent = NerimConnection::SendResult::SENT;
    try {
        interruptRecv();
        stopSent = connection_->send(std::make_shared<Abi::ModuleControlSignal>(Abi::ModuleSignal::STOP));
    } catch (...) {
        failure = std::current_exception();
    }
    clearCallbacks();
    reportState();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return resultOf(stopSent);
}

Client::Result Client::setSubscriptions(const Abi::SubscriptionList& subscriptions) {
    Abi::SubscriptionList expanded = Abi::expandSubscriptions(subscriptions);
    std::lock_guard<std::mutex> sendGuard(sendLock_);
    if (state_.load() == State::DISCONNECTED) {
        return Result::DISCONNECTED;
    }
    subscriptions_ = expanded;
    if (state_.load() == State::RUNNING) {
        return resultOf(connection_->send(std::make_shared<Abi::SubscriptionList>(subscriptions_)));
    }
    return Result::SUCCESS;
}

void Client::clearCallbacks() {
    for (auto& slot : callbacks_) {
        std::atomic_store(&slot, std::shared_ptr<const MessageCallback>());
    }
}

Client::Result Client::startDataRecord(std::function<void(std::shared_ptr<Abi::DataVaultResult>)> callback) {
    if (!callback) {
        return Result::FAILED;
    }
    const State current = state_.load();
    if (current != State::RUNNING) {
        return notRunningResult(current);
    }
    if (registerCallback<Abi::DataVaultResult>(callback) != Result::SUCCESS) {
        SENVARA_LOG_WARN(clientLogModule, "Error starting dataVault record, failed register callback");
        return Result::FAILED;
    }
    try {
        return resultOf(connection_->send(
            std::make_shared<Abi::DataVaultAction>(Abi::DataVaultActionType::START_RECORDING)));
    } catch (...) {
        SENVARA_LOG_WARN(clientLogModule, "Error starting dataVault record, failed to send requests.");
        return Result::FAILED;
    }
}

Client::Result Client::stopDataRecord() {
    const State current = state_.load();
    if (current != State::RUNNING) {
        return notRunningResult(current);
    }
    try {
        return resultOf(connection_->send(
            std::make_shared<Abi::DataVaultAction>(Abi::DataVaultActionType::STOP_RECORDING)));
    } catch (...) {
        SENVARA_LOG_WARN(clientLogModule, "Error stopping dataVault record, failed to send requests.");
        return Result::FAILED;
    }
}

Client::State Client::getClientState() const {
    return state_.load();
}

void Client::run() {
    // Held by the reader itself: alive_ may be destroyed with the client inside a data callback.
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    while (alive->load() && isRunning()) {
        readChannel();
    }
}

void Client::readChannel() {
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    try {
        handleMessage(connection_->receive(readerWaitMs));
    } catch (const Abi::NotConnectedError& error) {
        SENVARA_LOG_WARN(clientLogModule,
                         "Connection to runtime lost: " << error.what() << ". Stopping client.");
        if (!alive->load()) {
            return;
        }
        std::lock_guard<std::recursive_mutex> stateGuard(stateLock_);
        if (enterDisconnectedFromReader()) {
            reportStateFromReader();
        }
    } catch (const std::exception& error) {
        SENVARA_LOG_ERROR(clientLogModule, readErrorText << error.what());
    } catch (...) {
        // Only a callback can throw something else; it must not end the process.
        SENVARA_LOG_ERROR(clientLogModule, readErrorText << "(not a std::exception)");
    }
}

void Client::handleMessage(std::shared_ptr<const IMessage> message) {
    if (!message) {
        return;
    }
    const MessageType type = Abi::getMessageType(*message);
    if (type == MessageType::ModuleControlSignal) {
        const auto signal = connection_->convert<Abi::ModuleControlSignal>(message);
        if (signal->getSignal() == Abi::ModuleSignal::STOP) {
            std::lock_guard<std::recursive_mutex> stateGuard(stateLock_);
            if (enterDisconnectedFromReader()) {
                reportState();
            }
        }
        return;
    }
    if (state_.load() != State::RUNNING) {
        return;
    }
    const std::size_t slot = Abi::toUnderlying(type);
    if (slot >= latest_.size()) {
        // A number beyond every known type: no getter or callback can ask for it.
        return;
    }
    std::atomic_store(&latest_[slot], message);
    const std::shared_ptr<const MessageCallback> callback = std::atomic_load(&callbacks_[slot]);
    if (callback) {
        // Our own reference: the callback may destroy the client, and with it connection_.
        const std::shared_ptr<NerimConnection> connection = connection_;
        (*callback)(*connection, std::move(message));
    }
}

void Client::interruptRecv() {
    if (connection_) {
        connection_->interruptRecv();
    }
}

bool Client::enterDisconnectedFromReader() {
    stop();
    // A disconnectClient, STOP or lost connection that came first has already reported DISCONNECTED.
    return state_.exchange(State::DISCONNECTED) != State::DISCONNECTED;
}

void Client::reportState() {
    stateCallbacksOnThisThread.push_back(this);
    try {
        onStateChange_(state_.load());
    } catch (...) {
        stateCallbacksOnThisThread.pop_back();
        throw;
    }
    stateCallbacksOnThisThread.pop_back();
}

void Client::reportStateFromReader() {
    // Called from the reader's handler for a lost connection, where no outer handler would catch what
    // the callback throws.
    try {
        reportState();
    } catch (const std::exception& error) {
        SENVARA_LOG_ERROR(clientLogModule, readErrorText << error.what());
    } catch (...) {
        SENVARA_LOG_ERROR(clientLogModule, readErrorText << "(not a std::exception)");
    }
}

void Client::setCallback(MessageType type, MessageCallback callback) {
    std::atomic_store(&callbacks_.at(Abi::toUnderlying(type)),
                      std::make_shared<const MessageCallback>(std::move(callback)));
}

std::shared_ptr<const IMessage> Client::latestFrame(MessageType type) {
    return std::atomic_load(&latest_.at(Abi::toUnderlying(type)));
}

}  // namespace Qelt::Senvara
