/*
 * Gathers ZeroMQ helpers that the transport shares. Socket creation turns a null context and
 * ZeroMQ failures into logged exceptions, using the shared error text. Polling resumes after
 * signal interrupts while keeping its original deadline. A step runner finishes every cleanup step
 * before rethrowing the first failure. The send time-out lookup gives control messages a wait of
 * 50 and every other type none.
 */
#include "messaging/transport/ZmqUtils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <stdexcept>

#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

using Abi::MessageType;

// The types that may wait for the peer before they are dropped.
constexpr std::array<MessageType, 10> controlMessageTypes{
    MessageType::SessionControlSignal,   MessageType::ModuleControlSignal,    MessageType::SubscriptionList,
    MessageType::DataVaultAction,        MessageType::DataVaultResult,        MessageType::ConnectionStatusSignal,
    MessageType::ConnectionInfo,         MessageType::ConnectionInfoQuery,    MessageType::SubscriptionResultList,
    MessageType::SubscriptionAuth,
};

// Send time-out for the control types. Every other type gets 0, so its frame is dropped at once
// when the peer cannot take it.
constexpr int controlSendPollTimeout = 50;

}  // namespace

std::unique_ptr<zmq::socket_t> ZmqUtils::initZmqSocket(std::shared_ptr<Abi::BaseNerimContext> context,
                                                       zmq::socket_type type) {
    if (!context) {
        const std::string text = "ZmqUtils.initZmqSocket error Nerim context is null";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
    // The Nerim context hands back an untyped pointer, which is taken to be a zmq::context_t. A
    // null pointer is refused before it is dereferenced.
    auto* transportContext = static_cast<zmq::context_t*>(context->getTransportContext());
    if (transportContext == nullptr) {
        const std::string text = "ZmqUtils.initZmqSocket error Invalid Transport context provided by BaseNerimContext";
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
    try {
        return std::make_unique<zmq::socket_t>(*transportContext, type);
    } catch (const zmq::error_t& error) {
        const std::string text = "ZmqUtils.initZmqSocket error: " + formatZmqError(error) + "SocketType " +
                                 std::to_string(static_cast<int>(type));
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw Abi::TransportError(text);
    }
}

std::string ZmqUtils::formatZmqError(const zmq::error_t& error) {
    return "Zmq error: Error Number: " + std::to_string(error.num()) + " Error Message: " + error.what() + " ";
}

int ZmqUtils::poll(zmq::pollitem_t* items, std::size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Negative time-outs (-1 waits without limit) are clamped to zero for the deadline. The
    // deadline is used only when the time-out is positive.
    const Clock::time_point deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    std::chrono::milliseconds remaining = timeout;
    for (;;) {
        try {
            return zmq::poll(items, count, remaining);
        } catch (const zmq::error_t& error) {
            // EINTR is the only error that is retried; any other error propagates unchanged.
            if (error.num() != EINTR) {
                throw;
            }
        }
        // For a positive time-out the remaining wait is recomputed, rounded up and floored at
        // zero. For example, 100 with 70 elapsed retries with 30. A time-out of 0 or -1 retries
        // with the same value.
        if (timeout.count() > 0) {
            remaining = std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                                 std::chrono::milliseconds(0));
        }
    }
}

void ZmqUtils::runEveryStep(std::initializer_list<std::function<void()>> steps) {
    std::exception_ptr firstFailure;
    for (const auto& step : steps) {
        try {
            step();
        } catch (...) {
            // Only the first failure is kept and later ones are dropped, so every step still runs
            // before the rethrow.
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

int getSendPollTimeout(Abi::MessageType type) {
    // Linear search over the control types. For example, ConnectionInfo gives 50 and a type
    // outside the list gives 0.
    const bool isControl =
        std::find(controlMessageTypes.begin(), controlMessageTypes.end(), type) != controlMessageTypes.end();
    return isControl ? controlSendPollTimeout : 0;
}

}  // namespace Qelt::Senvara::MessagingSystem
