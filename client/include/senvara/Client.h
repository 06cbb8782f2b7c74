#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "abi/messages/IMessage.h"
#include "abi/messages/MessageClassList.h"
#include "support/utils/ThreadOwner.h"

namespace Qelt::Senvara {

class NerimConnection;

// The application's handle on one connection to the runtime service: subscriptions, typed callbacks,
// the latest value of each message type, data-vault recordings.
//
// Threads: data callbacks run on the client's reader thread, one at a time, with no client lock held.
// The state callback runs on the reader thread for a STOP from the runtime or a lost connection, and
// on the calling thread for startClient, pauseClient and disconnectClient; the client's state lock is
// held while it runs, so it may call the client again on its thread but must not wait for another
// thread that calls the client. Callbacks should throw only exceptions derived from std::exception;
// anything they throw on the reader thread is logged and the reader goes on; what the state callback
// throws on the calling thread leaves the operation that reported. DISCONNECTED is reported once per
// client, by whichever of disconnectClient, a STOP from the runtime or a lost connection comes first.
// A data callback may still run once after disconnectClient, clearCallbacks or a new registration for
// its type has returned: the reader may already be handing it a frame.
//
// Errors: refusals come back as a Result. An operation whose control frame could not be sent within its
// time-out returns FAILED. Transport errors (a send or a wake-up that throws) leave startClient,
// pauseClient, disconnectClient and setSubscriptions: startClient and pauseClient then keep the state
// they started in, setSubscriptions has stored the list, and disconnectClient rethrows only after its
// cleanup (DISCONNECTED, callbacks dropped, state reported). startDataRecord and stopDataRecord turn
// them into FAILED.
//
// Destruction: destroying the client stops, wakes and joins its reader; a reader whose wake-up failed
// notices within a second. A data callback may destroy its client (the reader then ends after the
// callback returns). A client must NOT be destroyed from its state callback (the state lock is held
// there; this is logged at ERROR, and what follows is undefined), nor while another thread is inside
// one of its operations.
//
// The public start, stop, join and isRunning inherited from ThreadOwner drive the reader thread; they
// are the client's own and not for applications.
class Client : public Qelt::Utils::ThreadOwner {
public:
    enum class State : std::uint8_t { PAUSED = 0, RUNNING = 1, DISCONNECTED = 2 };
    enum class Result : std::uint8_t {
        SUCCESS = 0,
        DISCONNECTED = 1,
        ALREADY_RUNNING = 2,
        NOT_RUNNING = 3,
        FAILED = 4
    };

    // The latest message of a type: value is a default-constructed T when valid is false.
    template <typename T>
    struct LatestData {
        T value;
        bool valid = false;
    };

    // Throws std::invalid_argument on a null connection or an empty callback. The client starts
    // PAUSED, sends nothing and has no reader thread until startClient.
    Client(std::unique_ptr<NerimConnection> connection, std::function<void(State)> onStateChange);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() override;

    // PAUSED -> RUNNING: sends the stored subscriptions and starts the reader (once per client).
    Result startClient();
    // RUNNING -> PAUSED: sends an empty subscription list; the reader drops data frames meanwhile.
    Result pauseClient();
    // -> DISCONNECTED for good: stops and wakes the reader, sends STOP, drops every callback. Does not
    // join the reader; the destructor does.
    Result disconnectClient();
    // Stores the list (a subscription of type 0 stands for every subscribable type) and sends it at
    // once when RUNNING, else on the next startClient.
    Result setSubscriptions(const Abi::SubscriptionList& subscriptions);
    void clearCallbacks();
    // Asks the runtime to start a recording; the callback receives its DataVaultResult answers and
    // replaces any DataVaultResult callback registered before. RUNNING only.
    Result startDataRecord(std::function<void(std::shared_ptr<Abi::DataVaultResult>)> callback);
    Result stopDataRecord();
    State getClientState() const;

    // One callback per message type; the last registration wins. Instantiated for AudioFrame,
    // CameraImage, CognitiveLoad, CognitiveLoadInputFeature, DataVaultResult, Expression, EyeTracking,
    // FacialEMGFrame, HeartRate, HeartRateVariability, IMUFrame, PPGFrame, SceneColorFrame and
    // SubscriptionResultList.
    template <typename T>
    Result registerCallback(std::function<void(std::shared_ptr<T>)> callback);

    // The last message of T received while RUNNING, decoded anew on each call. When that last frame of
    // T's type does not decode, throws the conversion error (as the reader logged it) until a good frame
    // of the type arrives. Instantiated for the classes of registerCallback but
    // CognitiveLoadInputFeature.
    template <typename T>
    LatestData<T> getLatestData();

protected:
    void run() override;
    virtual void interruptRecv();
    virtual void readChannel();
    virtual void handleMessage(std::shared_ptr<const Abi::IMessage> message);

private:
    using MessageCallback = std::function<void(const NerimConnection&, std::shared_ptr<const Abi::IMessage>)>;
    // One slot per message type number, read and replaced only through std::atomic_load and
    // std::atomic_store: the reader's lookup and store for each frame take no client lock, and a
    // callback that is replaced or cleared lives on while the reader still runs it.
    template <typename Value>
    using SlotPerType = std::array<std::shared_ptr<const Value>, Abi::MessageTypeTraits::typeCount>;

    void setCallback(Abi::MessageType type, MessageCallback callback);
    std::shared_ptr<const Abi::IMessage> latestFrame(Abi::MessageType type);
    // The reader's part of a STOP or a lost connection: stops the reader and stores DISCONNECTED; false
    // when the client was DISCONNECTED already. The caller holds stateLock_.
    bool enterDisconnectedFromReader();
    // The state callback with the current state; the caller holds stateLock_.
    void reportState();
    // The same on the reader thread, where nothing it throws may leave the thread.
    void reportStateFromReader();

    std::shared_ptr<NerimConnection> connection_;
    SlotPerType<MessageCallback> callbacks_;  // the wrappers of the typed callbacks, by type
    std::function<void(State)> onStateChange_;
    Abi::SubscriptionList subscriptions_;
    std::atomic<State> state_{State::PAUSED};
    std::mutex sendLock_;                // guards subscriptions_ and every send of a SubscriptionList
    std::recursive_mutex stateLock_;     // serialises state transitions; held while onStateChange_ runs
    SlotPerType<Abi::IMessage> latest_;  // the last frame of each type received while RUNNING
    // Cleared first thing in the destructor; the reader keeps its own reference, so a data callback
    // that destroyed the client lets the reader leave without touching the freed client.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace Qelt::Senvara
