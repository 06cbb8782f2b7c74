#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <zmq.hpp>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/Uri.h"

namespace Qelt::Senvara::MessagingSystem {

// ZeroMQ's socket monitor for one socket: libzmq publishes the selected events on an inproc endpoint,
// this object reads them there, records which ones were seen and can wait for given events.
class ZmqMonitor {
public:
    static constexpr std::uint16_t acceptedEvent = ZMQ_EVENT_ACCEPTED;
    static constexpr std::uint16_t closedEvent = ZMQ_EVENT_CLOSED;
    static constexpr std::uint16_t disconnectedEvent = ZMQ_EVENT_DISCONNECTED;
    static constexpr std::uint16_t monitorStoppedEvent = ZMQ_EVENT_MONITOR_STOPPED;

    explicit ZmqMonitor(std::shared_ptr<Abi::BaseNerimContext> context);
    // Stops the monitoring, then closes the monitor socket.
    virtual ~ZmqMonitor();
    ZmqMonitor(const ZmqMonitor&) = delete;
    ZmqMonitor& operator=(const ZmqMonitor&) = delete;

    // Starts monitoring the events of the socket at the inproc location. std::logic_error when already
    // set up, std::invalid_argument for a null socket or a location that is not inproc, TransportError
    // when libzmq refuses.
    void setupMonitor(std::shared_ptr<zmq::socket_t> socket, const Uri& location, std::uint16_t events);
    // True when one of the events is read within the time-out (-1: without limit, 0: only what is
    // pending now). Events recorded before the call do not count.
    bool waitForMonitorEvent(std::uint16_t events, int timeout);
    bool hasEvent(std::uint16_t events) const { return (receivedEvents_.load() & events) != 0; }
    bool isMonitorConnected() const;
    // Reads every pending event, then forgets all recorded ones.
    void resetEvents();
    // std::logic_error when the monitor is not connected.
    zmq::socket_t& getMonitorSocket();
    // Ends the monitoring: reads what libzmq has queued, so that its I/O thread is not blocked on a full
    // monitor pipe, then stops libzmq's monitor, also when the reading failed (its failure is rethrown).
    void stopMonitor();
    // stopMonitor, then closes the monitor socket, also when stopMonitor failed (its failure is
    // rethrown). The object stays usable for hasEvent and isMonitorConnected, which report the recorded
    // events and false.
    void close();

    static bool isMonitorable(const Uri& uri);
    static bool isMonitorable(zmq::socket_type type);

protected:
    // Records and logs one event.
    virtual void handleMonitorEvents(zmq_event_t event, std::string address);

private:
    // Reads all pending event messages; returns the OR of their event numbers. Called under monitorLock_.
    std::uint16_t readEvents();
    void drainPendingEvents();

    // Declared first, so released last: the monitor socket must be closed before the context can end.
    std::shared_ptr<Abi::BaseNerimContext> context_;
    std::atomic<bool> monitorSetUp_{false};
    std::atomic<bool> monitorConnected_{false};
    std::weak_ptr<zmq::socket_t> monitoredSocket_;
    std::unique_ptr<zmq::socket_t> monitorSocket_;
    std::uint16_t monitoredEvents_ = 0;
    std::atomic<std::uint16_t> receivedEvents_{0};
    std::mutex monitorLock_;  // guards monitorSocket_ reads, monitoredEvents_ and set-up; taken inside the socket's lock
};

}  // namespace Qelt::Senvara::MessagingSystem
