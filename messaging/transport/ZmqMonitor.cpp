/*
 * Watches a ZeroMQ socket through libzmq's socket monitor. setupMonitor asks libzmq to publish
 * chosen events on an inproc address and connects a private pair socket there. readEvents drains
 * that pair without waiting, decodes each two-frame event and ORs its number into receivedEvents_.
 * waitForMonitorEvent polls the pair until a requested event arrives or the time-out passes.
 * monitorLock_ serialises set-up, waits, resets and stopping. The watched socket is held only
 * weakly, so the monitor reads as disconnected once that socket is gone.
 */
#include "messaging/transport/ZmqMonitor.h"

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"
#include "support/utils/Timer.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

// libzmq's first frame of an event: the event number (16 bits) and its value (32 bits).
constexpr std::size_t eventFrameSize = 6;

template <typename Error>
[[noreturn]] void failWith(const std::string& text) {
    SENVARA_LOG_ERROR(abiLogModule, text);
    throw Error(text);
}

// Consumes the remaining parts of a message whose first part was already read.
void discardRemainingParts(zmq::socket_t& socket, bool more) {
    // Each part's more flag tells whether another part follows. A part that is not there ends the
    // loop instead of blocking.
    while (more) {
        zmq::message_t part;
        if (!socket.recv(part, zmq::recv_flags::dontwait)) {
            return;
        }
        more = part.more();
    }
}

}  // namespace

// The pair socket is created here but stays unconnected until setupMonitor.
ZmqMonitor::ZmqMonitor(std::shared_ptr<Abi::BaseNerimContext> context)
    : context_(std::move(context)), monitorSocket_(ZmqUtils::initZmqSocket(context_, zmq::socket_type::pair)) {}

ZmqMonitor::~ZmqMonitor() {
    // The destructor only stops the monitor, and it logs any error instead of letting it escape
    // the destructor.
    try {
        stopMonitor();
    } catch (const std::exception& error) {
        SENVARA_LOG_ERROR(abiLogModule, "ZmqMonitor.dtor error: " << error.what());
    }
}

void ZmqMonitor::setupMonitor(std::shared_ptr<zmq::socket_t> socket, const Uri& location, std::uint16_t events) {
    std::lock_guard<std::mutex> guard(monitorLock_);
    // A second set-up is refused even after stopMonitor or close, because neither clears
    // monitorSetUp_.
    if (monitorSetUp_) {
        failWith<std::logic_error>("ZmqMonitor.setupMonitor error monitor has already been setup. ");
    }
    if (!socket) {
        failWith<std::invalid_argument>("ZmqMonitor.setupMonitor error cannot monitor null socket. ");
    }
    const std::string address = location.toString();
    if (location.getTransportProtocol() != TransportProtocolHelper::Type::INPROC) {
        failWith<std::invalid_argument>("ZmqMonitor.setupMonitor error monitor location must be inproc. "
                                        "Failed to setup monitor at location " +
                                        address);
    }
    bool monitorStarted = false;
    try {
        // zmq_socket_monitor returns -1 and sets errno, and zmq::error_t() reads errno, so the
        // thrown error carries libzmq's reason.
        if (zmq_socket_monitor(socket->handle(), address.c_str(), events) < 0) {
            throw zmq::error_t();
        }
        monitorStarted = true;
        monitorSocket_->connect(address);
    } catch (const zmq::error_t& error) {
        // If the connect fails after the monitor started, the monitor is detached again, so a
        // failed set-up leaves the socket unmonitored.
        if (monitorStarted) {
            zmq_socket_monitor(socket->handle(), nullptr, 0);
        }
        failWith<Abi::TransportError>("ZmqMonitor.setupMonitor error: " + ZmqUtils::formatZmqError(error) +
                                      "Unable to connect monitor to location " + address);
    }
    // The state is set only after both steps succeed. The socket is kept as a weak pointer, so the
    // monitor never keeps it alive.
    monitoredSocket_ = socket;
    monitoredEvents_ = events;
    monitorSetUp_ = true;
    monitorConnected_ = true;
}

bool ZmqMonitor::waitForMonitorEvent(std::uint16_t events, int timeout) {
    std::lock_guard<std::mutex> guard(monitorLock_);
    if (!isMonitorConnected()) {
        failWith<std::logic_error>(
            "ZmqMonitor.waitForMonitorEvents error: Cannot wait for event on a monitor that is not connected");
    }
    // At least one requested bit must be monitored. For example, with 0x0001 monitored, a request
    // for 0x0003 passes and a request for 0x0002 throws.
    if ((events & monitoredEvents_) == 0) {
        failWith<std::invalid_argument>("ZmqMonitor.waitForMonitorEvents error: cannot wait for events " +
                                        std::to_string(events) +
                                        " they are not a monitored events. Monitored events : " +
                                        std::to_string(monitoredEvents_));
    }
    std::array<zmq::pollitem_t, 1> items{{{monitorSocket_->handle(), 0, ZMQ_POLLIN, 0}}};
    const auto pollReadable = [&](std::chrono::milliseconds limit) {
        items[0].revents = 0;
        ZmqUtils::poll(items.data(), items.size(), limit);
        return (items[0].revents & ZMQ_POLLIN) != 0;
    };
    bool found = false;
    // A time-out of 0 drains what is already queued once, without polling. In every branch, only
    // events read during this call count: bits already gathered in receivedEvents_ by an earlier
    // read do not satisfy the wait.
    if (timeout == 0) {
        found = (events & readEvents()) != 0;
    } else if (timeout == -1) {
        while (!found) {
            if (pollReadable(std::chrono::milliseconds(-1))) {
                found = (events & readEvents()) != 0;
            }
        }
    } else {
        Utils::Timer timer;
        timer.start();
        const std::chrono::milliseconds limit(timeout);
        do {
            // The remaining time is recomputed each round, so unrelated events do not stretch the
            // wait. For example, with a time-out of 100 and 30 ms spent, the next poll waits at
            // most 70 ms.
            const std::chrono::milliseconds remaining = limit - timer.millisecondsSinceStart();
            // A negative remainder skips the poll, and the loop condition then ends the wait.
            if (remaining.count() >= 0) {
                try {
                    if (pollReadable(remaining)) {
                        found = (events & readEvents()) != 0;
                    }
                } catch (const zmq::error_t&) {
                    // A failed poll counts as nothing ready.
                }
            }
        } while (!found && timer.millisecondsSinceStart() < limit);
    }
    if (!found) {
        SENVARA_LOG_TRACE(abiLogModule, "ZmqMonitor.waitForMonitorEvents: timed out before receiving requested event");
    }
    return found;
}

bool ZmqMonitor::isMonitorConnected() const {
    // All three must hold: the monitor was set up, it has not been stopped, and the watched socket
    // still exists.
    return monitorSetUp_ && monitorConnected_ && !monitoredSocket_.expired();
}

void ZmqMonitor::resetEvents() {
    std::lock_guard<std::mutex> guard(monitorLock_);
    // The pair is drained before clearing, so events already queued are dropped along with the old
    // bits instead of showing up after the reset.
    readEvents();
    receivedEvents_ = 0;
}

zmq::socket_t& ZmqMonitor::getMonitorSocket() {
    if (!isMonitorConnected()) {
        failWith<std::logic_error>("ZmqMonitor.getMonitorSocket error: monitor is not connected, could not get socket.");
    }
    return *monitorSocket_;
}

std::uint16_t ZmqMonitor::readEvents() {
    std::uint16_t received = 0;
    // A closed pair has a null handle, and reading from it then reports nothing.
    if (monitorSocket_->handle() == nullptr) {
        return received;
    }
    for (;;) {
        zmq::message_t first;
        if (!monitorSocket_->recv(first, zmq::recv_flags::dontwait)) {
            return received;
        }
        // An event message is a 6-byte first frame followed by an address frame. Anything else is
        // skipped together with all its parts.
        if (first.size() != eventFrameSize || !first.more()) {
            SENVARA_LOG_WARN(abiLogModule, "ZmqMonitor.readEvents warning: skipped a monitor message of "
                                               << first.size() << " bytes that is not an event");
            discardRemainingParts(*monitorSocket_, first.more());
            continue;
        }
        zmq_event_t event{};
        // memcpy is used instead of a cast because the frame data need not be aligned for the
        // 32-bit value.
        std::memcpy(&event.event, first.data(), sizeof(event.event));
        std::memcpy(&event.value, static_cast<const char*>(first.data()) + sizeof(event.event), sizeof(event.value));
        zmq::message_t addressFrame;
        std::string address;
        // This receive waits, but the address frame belongs to the same message, and ZeroMQ
        // delivers a multipart message whole once its first frame has arrived.
        if (monitorSocket_->recv(addressFrame)) {
            address.assign(static_cast<const char*>(addressFrame.data()), addressFrame.size());
        }
        discardRemainingParts(*monitorSocket_, addressFrame.more());
        // An event number of 0 is neither returned nor recorded.
        if (event.event != 0) {
            received |= event.event;
            handleMonitorEvents(event, address);
        }
    }
}

void ZmqMonitor::handleMonitorEvents(zmq_event_t event, std::string address) {
    // Bits accumulate here until resetEvents clears them.
    receivedEvents_.fetch_or(event.event);
    SENVARA_LOG_TRACE(abiLogModule, "Monitor received event " << event.event << " with value " << event.value
                                                               << " from address " << address);
}

void ZmqMonitor::stopMonitor() {
    // exchange lets only one call do the stopping; repeated or concurrent calls return at once.
    // The flag is cleared before the lock is taken, so isMonitorConnected turns false before the
    // pipe is drained.
    if (!monitorConnected_.exchange(false)) {
        return;
    }
    std::lock_guard<std::mutex> guard(monitorLock_);
    // libzmq's I/O thread blocks once the monitor pipe is full (a lost peer's reconnects add an event
    // every retry), and stopping the monitor then waits for it forever: empty the pipe first. The
    // monitor is detached even when emptying it failed, as nothing would detach it later.
    ZmqUtils::runEveryStep({
        [this] { readEvents(); },
        [this] {
            // lock() gives null once the watched socket is destroyed, and then there is nothing to
            // detach.
            if (const auto socket = monitoredSocket_.lock(); socket && socket->handle() != nullptr) {
                zmq_socket_monitor(socket->handle(), nullptr, 0);
            }
        },
    });
}

void ZmqMonitor::close() {
    // As in stopMonitor, the second step runs even when the first fails, so the pair is closed
    // even if stopping threw.
    ZmqUtils::runEveryStep({
        [this] { stopMonitor(); },
        [this] {
            // The lock keeps any wait or read from using the pair while it closes.
            std::lock_guard<std::mutex> guard(monitorLock_);
            monitorSocket_->close();
        },
    });
}

bool ZmqMonitor::isMonitorable(const Uri& uri) {
    // Only TCP endpoints count as monitorable.
    return uri.getTransportProtocol() == TransportProtocolHelper::Type::TCP;
}

bool ZmqMonitor::isMonitorable(zmq::socket_type type) {
    // By type, only pair sockets count as monitorable.
    return type == zmq::socket_type::pair;
}

}  // namespace Qelt::Senvara::MessagingSystem
