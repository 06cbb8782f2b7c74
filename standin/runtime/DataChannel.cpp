/*
 * Runs the runtime's end of one client's data channel as a single loop. run first queues what goes
 * before READY and the READY outcome. Each pass then runs the queued actions that send nothing,
 * polls for client frames and, when something is due, for room to send. receiveAll hands each
 * client frame to a handler that may append replies to queue_, and sendDue sends queued frames
 * before any stream frame. A client STOP sets drainEnd_, clears the queue and stops the stream,
 * and the loop then ends at that deadline or once the channel vanished.
 */
#include "standin/runtime/DataChannel.h"

#include <algorithm>
#include <utility>

#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "standin/runtime/Events.h"

namespace Qelt::Senvara::Standin {
namespace {

// Frame type numbers used in the headers; handleFrame accepts only the subscription list,
// data-vault action and module control signal from the client, while the others are types this
// side sends.
constexpr std::uint32_t sessionControlSignalType = 5;
constexpr std::uint32_t moduleControlSignalType = 6;
constexpr std::uint32_t subscriptionListType = 24;
constexpr std::uint32_t dataVaultActionType = 31;
constexpr std::uint32_t dataVaultResultType = 32;
constexpr std::uint32_t subscriptionResultListType = 42;

using Abi::proto_DataVaultAction;
using Abi::proto_DataVaultResult;
using Abi::proto_ModuleControlSignal;
using Abi::proto_SubscriptionResult;

// Result and error of every answer under each policy; unknown carries numbers outside the schema.
std::pair<int, int> subscriptionVerdict(SubscriptionPolicy policy) {
    // Every entry of one answer gets the same pair, e.g. Reject gives REJECTED with
    // SPECIFIED_VERSION_NOT_AVAILABLE_ERROR for each subscription; policies not listed fall to
    // APPROVED, and None never gets here because handleSubscriptions checks it first.
    switch (policy) {
        case SubscriptionPolicy::Reject:
            return {proto_SubscriptionResult::REJECTED,
                    proto_SubscriptionResult::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR};
        case SubscriptionPolicy::Pending:
            return {proto_SubscriptionResult::PENDING, proto_SubscriptionResult::SUCCESS_NO_ERROR};
        case SubscriptionPolicy::Unknown:
            return {7, 8};
        default:
            return {proto_SubscriptionResult::APPROVED, proto_SubscriptionResult::SUCCESS_NO_ERROR};
    }
}

// One bracketed item per subscription for the event line, each string passed through quoted so
// that empty values and control characters stay visible.
std::string describe(const Abi::proto_Subscription& subscription) {
    const auto& sensor = subscription.sensorinfo();
    return "[type=" + std::to_string(subscription.messagetype()) +
           " range=" + quoted(subscription.versionsemantic()) + " sender=" + quoted(subscription.sender()) +
           " id=" + quoted(sensor.deviceid().id()) + " subId=" + quoted(sensor.deviceid().subid()) +
           " location=" + quoted(sensor.location()) + "]";
}

}  // namespace

// The object keeps references to options, lifetime and both sockets, so they must outlive it;
// findSensorType's result for options.streamType is dereferenced here and bound for the object's
// life.
DataChannelServer::DataChannelServer(const Options& options, const Lifetime& lifetime,
                                     zmq::socket_t& toClient, zmq::socket_t& fromClient,
                                     std::string connectionId)
    : options_(options),
      lifetime_(lifetime),
      toClient_(toClient),
      fromClient_(fromClient),
      connectionId_(std::move(connectionId)),
      streamType_(*findSensorType(options.streamType)) {}

std::string DataChannelServer::controlFrame(std::uint32_t messageType,
                                            const google::protobuf::MessageLite& body) const {
    // Control frames differ only in type and body: the header is the fixed "1.0.0", this
    // connection's id and an empty last field.
    return encodeFrame({messageType, "1.0.0", connectionId_, ""}, body);
}

std::string DataChannelServer::moduleSignalFrame(int signal) const {
    proto_ModuleControlSignal body;
    // The signal arrives as int so callers can pass the enum constants; it is cast back to
    // ModuleSignal here.
    body.set_signal(static_cast<proto_ModuleControlSignal::ModuleSignal>(signal));
    return controlFrame(moduleControlSignalType, body);
}

void DataChannelServer::enqueue(std::string frame, std::string event) {
    // Queued frames go out in FIFO order and ahead of any stream frame; the event text is printed
    // only once the socket has taken the frame (see frameSent).
    queue_.push_back({Action::Send, std::move(frame), std::move(event)});
}

void DataChannelServer::enqueueBeforeReady() {
    // Items are queued in the order the options list them, and before READY because run calls this
    // before enqueueReady; a Data item uses sequence index 0.
    for (const auto item : options_.beforeReady) {
        switch (item) {
            case BeforeReadyItem::Data:
                enqueue(makeSensorFrame(streamType_, 0, connectionId_), "sent data before READY");
                break;
            case BeforeReadyItem::Stop:
                enqueue(moduleSignalFrame(proto_ModuleControlSignal::STOP), "sent STOP before READY");
                break;
            case BeforeReadyItem::Wake:
                enqueue(moduleSignalFrame(proto_ModuleControlSignal::WAKE), "sent WAKE before READY");
                break;
            case BeforeReadyItem::Results:
                enqueue(controlFrame(subscriptionResultListType, Abi::proto_SubscriptionResultList()),
                        "sent SubscriptionResultList before READY");
                break;
        }
    }
}

void DataChannelServer::enqueueReady() {
    // Only Send gives the client READY; Reject sends a session REJECT with the configured reason,
    // Empty a zero-length frame, Vanish queues closing both sockets and None sends nothing at all.
    switch (options_.ready) {
        case ReadyMode::Send:
            enqueue(moduleSignalFrame(proto_ModuleControlSignal::READY), "sent READY");
            break;
        case ReadyMode::Reject: {
            Abi::proto_SessionControlSignal reject;
            reject.set_signal(Abi::proto_SessionControlSignal::REJECT);
            reject.set_reasonforrejection(options_.reason);
            enqueue(controlFrame(sessionControlSignalType, reject), "sent REJECT");
            break;
        }
        case ReadyMode::Empty:
            enqueue("", "sent empty frame");
            break;
        case ReadyMode::Vanish:
            queue_.push_back({Action::Vanish, "", ""});
            break;
        case ReadyMode::None:
            break;
    }
    // Queued behind the READY outcome, so runLocalActions starts the stream only after that frame
    // and everything before it has been sent.
    if (options_.streamStart == StreamStart::Ready) {
        queue_.push_back({Action::StartStream, "", ""});
    }
}

void DataChannelServer::run() {
    enqueueBeforeReady();
    enqueueReady();
    while (runLocalActions()) {
        const auto now = Clock::now();
        // Checked at the top of each pass, so the drain ends on time even while client frames keep
        // arriving.
        if (drainEnd_ && now >= *drainEnd_) {
            break;
        }
        // Besides deciding whether to wait for POLLOUT, this call may insert the malformed frames
        // into the queue.
        const bool sending = pendingFrame(now) != nullptr;
        zmq_pollitem_t items[] = {{fromClient_.handle(), 0, ZMQ_POLLIN, 0},
                                  {toClient_.handle(), 0, ZMQ_POLLOUT, 0}};
        // With something to send, both sockets are polled for at most 50 ms; otherwise only the
        // inbound one, for waitBound so that a paced frame or the drain end is not overslept. The
        // lifetime's StopRequested or LifetimeReached leaves run from here.
        lifetime_.poll(items, sending ? 2 : 1, sending ? std::chrono::milliseconds(50) : waitBound(now));
        // Receiving comes first, so a client STOP clears the queue before anything more is sent in
        // this pass.
        if ((items[0].revents & ZMQ_POLLIN) != 0) {
            receiveAll();
        }
        if (!sending || (items[1].revents & ZMQ_POLLOUT) == 0) {
            continue;
        }
        sendDue(now);
    }
}

void DataChannelServer::sendDue(Clock::time_point now) {
    // A poll per frame would cap the stream far below what a receiver takes: what is due goes out
    // back to back until the socket's queue is full or nothing is due, and a burst is bounded so the
    // client's frames, the drain and the lifetime are looked at again soon.
    for (int sent = 0; sent < burstFrames && !vanishDue(); ++sent) {
        // What was received or sent may have changed what goes next (or ended the stream): ask again.
        const std::string* pending = pendingFrame(now);
        // With dontwait the send fails when the client's socket queue is full; the burst then ends
        // and the next POLLOUT resumes it with the same frame.
        if (pending == nullptr || !toClient_.send(zmq::buffer(*pending), zmq::send_flags::dontwait)) {
            return;
        }
        frameSent();
    }
}

bool DataChannelServer::vanishDue() const {
    // Counts stream frames only; e.g. with vanishAfter 100, sendDue stops after the 100th and the
    // next runLocalActions closes both sockets.
    return streaming_ && options_.vanishAfter && streamSent_ >= *options_.vanishAfter;
}

bool DataChannelServer::runLocalActions() {
    if (vanished_) {
        return false;
    }
    if (vanishDue()) {
        vanish();
        return false;
    }
    // Only actions at the front run: a Send ahead of them holds them back until it has gone out,
    // which keeps queue order.
    while (!queue_.empty() && queue_.front().action != Action::Send) {
        const Action action = queue_.front().action;
        queue_.pop_front();
        if (action == Action::Vanish) {
            vanish();
            return false;
        }
        // StartStream: pacing is timed from now, and with zero frames the stream is finished at
        // once (printing "stream done 0").
        streaming_ = true;
        streamStart_ = Clock::now();
        prepareStreamRing();
        if (options_.frames == 0) {
            streamFinished();
        }
    }
    return true;
}

const std::string* DataChannelServer::pendingFrame(Clock::time_point now) {
    sendingStreamFrame_ = false;
    // Injected once, when the stream count reaches malformedPosition; pushing in reverse onto the
    // front sends them in configured order ahead of any queued reply.
    if (streaming_ && !malformedQueued_ && streamSent_ >= options_.malformedPosition()) {
        malformedQueued_ = true;
        for (auto kind = options_.malformed.rbegin(); kind != options_.malformed.rend(); ++kind) {
            queue_.push_front({Action::Send, makeMalformedFrame(*kind, streamType_, connectionId_), ""});
        }
    }
    if (!queue_.empty()) {
        // A non-Send action at the front also holds back stream frames; null leaves it to
        // runLocalActions in the next pass.
        return queue_.front().action == Action::Send ? &queue_.front().frame : nullptr;
    }
    if (!streaming_ || streamSent_ >= options_.frames) {
        return nullptr;
    }
    // Frame n is due n/rate seconds after the stream started; e.g. at rate 100, frame 250 is due
    // 2.5 s in.
    if (options_.rate > 0) {
        const auto due = streamStart_ +
                         std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(streamSent_) / options_.rate));
        if (now < due) {
            return nullptr;
        }
    }
    if (!streamRing_.empty()) {
        sendingStreamFrame_ = true;
        // The ring is reused in turn: with 1024 frames in it, frame 1500 sends entry 476.
        return &streamRing_[streamSent_ % streamRing_.size()];
    }
    // A paced frame is made once and kept until the socket takes it, so a send refused on a full
    // queue retries the same bytes; frameSent drops it.
    if (!streamFrame_) {
        streamFrame_ = makeSensorFrame(streamType_, streamSent_, connectionId_);
    }
    sendingStreamFrame_ = true;
    return &*streamFrame_;
}

void DataChannelServer::prepareStreamRing() {
    streamRing_.clear();
    // Paced frames carry the time they are sent (latency is read off it), so each is made when due.
    if (options_.rate > 0) {
        return;
    }
    // As fast as possible: making a frame costs more than sending it, so the first frames are made
    // once and sent again in turn.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(options_.frames, streamRingFrames));
    streamRing_.reserve(size);
    for (std::size_t index = 0; index < size; ++index) {
        streamRing_.push_back(makeSensorFrame(streamType_, index, connectionId_));
    }
}

// The least of 50 ms, the time to the drain end and the time to the next paced frame, never below
// 0; a frame due in 7.6 ms gives 7 ms, as the cast truncates.
std::chrono::milliseconds DataChannelServer::waitBound(Clock::time_point now) const {
    auto bound = std::chrono::milliseconds(50);
    if (drainEnd_) {
        bound = std::min(bound, std::chrono::duration_cast<std::chrono::milliseconds>(*drainEnd_ - now));
    }
    if (streaming_ && streamSent_ < options_.frames && options_.rate > 0) {
        const auto due = streamStart_ +
                         std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(streamSent_) / options_.rate));
        bound = std::min(bound, std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
    }
    return std::max(bound, std::chrono::milliseconds(0));
}

void DataChannelServer::frameSent() {
    // sendingStreamFrame_ comes from the pendingFrame call that sendDue made just before this
    // send, and tells whether a queue entry or a stream frame went out.
    if (!sendingStreamFrame_) {
        if (!queue_.front().event.empty()) {
            printEvent(queue_.front().event);
        }
        queue_.pop_front();
        return;
    }
    streamFrame_.reset();
    ++streamSent_;
    // Equality fires streamFinished exactly once, at the configured count.
    if (streamSent_ == options_.frames) {
        streamFinished();
    }
}

void DataChannelServer::streamFinished() {
    printEvent("stream done " + std::to_string(streamSent_));
    if (options_.stop == RuntimeStop::AfterStream) {
        // Queued after the last stream frame, so the client sees the whole stream before the STOP.
        enqueue(moduleSignalFrame(proto_ModuleControlSignal::STOP), "sent STOP");
    }
}

void DataChannelServer::vanish() {
    // Linger 0 makes close drop unsent frames at once; vanished_ then makes runLocalActions return
    // false, which ends run.
    toClient_.set(zmq::sockopt::linger, 0);
    fromClient_.set(zmq::sockopt::linger, 0);
    toClient_.close();
    fromClient_.close();
    vanished_ = true;
    printEvent("vanished");
}

void DataChannelServer::receiveAll() {
    for (;;) {
        zmq::message_t message;
        // Reads without waiting until nothing is left, so one POLLIN handles every frame that has
        // arrived.
        if (!fromClient_.recv(message, zmq::recv_flags::dontwait)) {
            return;
        }
        handleFrame(message.to_string());
    }
}

void DataChannelServer::handleFrame(const std::string& bytes) {
    const ReceivedFrame frame = decodeClientFrame(bytes, connectionId_);
    switch (frame.messageType) {
        case subscriptionListType:
            handleSubscriptions(frame);
            break;
        case dataVaultActionType:
            handleDataVault(frame);
            break;
        case moduleControlSignalType:
            handleModuleSignal(frame);
            break;
        default:
            // Any other type throws CheckFailed, which ends run.
            throw CheckFailed("unexpected frame of type " + std::to_string(frame.messageType) +
                              " on the data channel");
    }
}

void DataChannelServer::handleSubscriptions(const ReceivedFrame& frame) {
    Abi::proto_SubscriptionList list;
    parseBody(frame, list, "SubscriptionList");
    std::string line = "received SubscriptionList " + std::to_string(list.subscriptions_size());
    for (const auto& subscription : list.subscriptions()) {
        // Each subscription must carry sensor information, otherwise CheckFailed ends run.
        if (!subscription.has_sensorinfo()) {
            throw CheckFailed("a subscription of type " + std::to_string(subscription.messagetype()) +
                              " carries no sensor information");
        }
        line += " " + describe(subscription);
    }
    printEvent(line);
    // After the client's STOP, lists are logged but not answered.
    if (drainEnd_) {
        return;
    }
    const bool first = !subscriptionsSeen_;
    subscriptionsSeen_ = true;
    // BeforeResults queues the STOP ahead of the answer, AfterResults after it; both only on the
    // first list.
    if (first && options_.stop == RuntimeStop::BeforeResults) {
        enqueue(moduleSignalFrame(proto_ModuleControlSignal::STOP), "sent STOP");
    }
    if (!options_.legacyRuntime() && options_.subscriptions != SubscriptionPolicy::None) {
        const auto [result, error] = subscriptionVerdict(options_.subscriptions);
        Abi::proto_SubscriptionResultList results;
        // One result per subscription, in list order, each echoing its subscription.
        for (const auto& subscription : list.subscriptions()) {
            auto* entry = results.add_subscriptionresults();
            entry->set_result(static_cast<proto_SubscriptionResult::SubscriptionResultType>(result));
            entry->set_error(static_cast<proto_SubscriptionResult::SubscriptionResultErrorType>(error));
            *entry->mutable_subscription() = subscription;
        }
        enqueue(controlFrame(subscriptionResultListType, results),
                "sent SubscriptionResultList " + std::to_string(results.subscriptionresults_size()));
    }
    if (first && options_.stop == RuntimeStop::AfterResults) {
        enqueue(moduleSignalFrame(proto_ModuleControlSignal::STOP), "sent STOP");
    }
    if (first && options_.streamStart == StreamStart::Subscriptions) {
        // Queued after the answer and any STOP, so the stream follows them.
        queue_.push_back({Action::StartStream, "", ""});
    }
}

void DataChannelServer::handleDataVault(const ReceivedFrame& frame) {
    proto_DataVaultAction action;
    parseBody(frame, action, "DataVaultAction");
    const bool start = action.action() == proto_DataVaultAction::START_RECORDING;
    // Only START_RECORDING and STOP_RECORDING are accepted; any other action throws CheckFailed.
    if (!start && action.action() != proto_DataVaultAction::STOP_RECORDING) {
        throw CheckFailed("DataVaultAction with action " + std::to_string(action.action()));
    }
    printEvent(std::string("received DataVaultAction ") + (start ? "START_RECORDING" : "STOP_RECORDING"));
    // With policy None, or while draining, the action is logged but not answered.
    if (options_.dataVault == DataVaultPolicy::None || drainEnd_) {
        return;
    }
    proto_DataVaultResult result;
    // Reject refuses every action whatever the recording state.
    if (options_.dataVault == DataVaultPolicy::Reject) {
        result.set_result(start ? proto_DataVaultResult::RECORDING_START_REJECTED
                                : proto_DataVaultResult::RECORDING_STOP_REJECTED);
        result.set_error(proto_DataVaultResult::CONNECTION_FAILED_ERROR);
    } else if (start == recording_) {
        result.set_result(start ? proto_DataVaultResult::RECORDING_START_REJECTED
                                : proto_DataVaultResult::RECORDING_STOP_REJECTED);
        result.set_error(start ? proto_DataVaultResult::RECORDING_HAS_ALREADY_STARTED_ERROR
                               : proto_DataVaultResult::RECORDING_HAS_NOT_STARTED_ERROR);
    } else {
        // Only successful starts are counted: the first start reports "recording-1", and the stop
        // after it reports "recording-1" as well.
        recordings_ += start ? 1 : 0;
        recording_ = start;
        result.set_result(start ? proto_DataVaultResult::RECORDING_STARTED
                                : proto_DataVaultResult::RECORDING_STOPPED);
        result.set_error(proto_DataVaultResult::SUCCESS_NO_ERROR);
        result.set_sessionid("recording-" + std::to_string(recordings_));
    }
    enqueue(controlFrame(dataVaultResultType, result),
            "sent DataVaultResult " + proto_DataVaultResult::DataVaultResultType_Name(result.result()));
}

void DataChannelServer::handleModuleSignal(const ReceivedFrame& frame) {
    proto_ModuleControlSignal signal;
    parseBody(frame, signal, "ModuleControlSignal");
    // The only signal accepted from the client is STOP; any other throws CheckFailed.
    if (signal.signal() != proto_ModuleControlSignal::STOP) {
        throw CheckFailed("ModuleControlSignal " + std::to_string(signal.signal()) + " from the client");
    }
    printEvent("received STOP");
    // A repeated STOP leaves the first deadline as it is.
    if (!drainEnd_) {
        // The client is leaving: send nothing more, but keep reading a while to see what else it sends.
        drainEnd_ = Clock::now() + std::chrono::milliseconds(options_.drainMs);
        // Clearing drops queued replies and stream-start actions as well; with streaming_ false no
        // further stream frame is due.
        queue_.clear();
        streaming_ = false;
        streamFrame_.reset();
    }
}

}  // namespace Qelt::Senvara::Standin
