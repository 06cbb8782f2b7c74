#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Qelt::Senvara::Standin {

// What the runtime answers to CONNECT or to CLIENT_READY.
enum class HandshakeReply { Accept, Finalize, Reject, Silent, Empty, ModuleSignal };

// What the runtime sends on the data channel where READY belongs.
enum class ReadyMode { Send, Reject, Empty, Vanish, None };

// Frames the runtime sends on the data channel before READY.
enum class BeforeReadyItem { Data, Stop, Wake, Results };

// How the runtime answers each subscription list.
enum class SubscriptionPolicy { Approve, Reject, Pending, Unknown, None };

// How the runtime answers data-vault actions.
enum class DataVaultPolicy { Accept, Reject, None };

// When the runtime sends STOP of its own.
enum class RuntimeStop { Never, BeforeResults, AfterResults, AfterStream };

// When the stream of sensor frames begins.
enum class StreamStart { Subscriptions, Ready };

struct Options {
    bool help = false;
    int port = 0;
    int sessions = 1;
    int lifetimeMs = 60000;
    int clientTimeoutMs = 10000;
    int drainMs = 100;

    HandshakeReply onConnect = HandshakeReply::Accept;
    HandshakeReply onClientReady = HandshakeReply::Finalize;
    std::string reason = "Rejected by the stand-in runtime";
    std::optional<std::string> abiVersion = std::string("1.1.0");
    std::optional<std::string> expectedClientName;

    std::vector<BeforeReadyItem> beforeReady;
    ReadyMode ready = ReadyMode::Send;
    SubscriptionPolicy subscriptions = SubscriptionPolicy::Approve;
    DataVaultPolicy dataVault = DataVaultPolicy::Accept;
    RuntimeStop stop = RuntimeStop::Never;

    std::string streamType = "CognitiveLoad";
    std::uint64_t frames = 0;
    double rate = 0;  // frames per second; 0: as fast as the client takes them
    StreamStart streamStart = StreamStart::Subscriptions;
    std::vector<std::string> malformed;
    std::optional<std::uint64_t> malformedAt;  // default: the middle of the stream
    std::optional<std::uint64_t> vanishAfter;
    bool rawStream = false;  // no session: the stream alone on one PAIR socket

    // A runtime whose ABI version reads as 1.0.0 (the text "1.0.0" or none) answers no subscription.
    bool legacyRuntime() const;
    std::uint64_t malformedPosition() const { return malformedAt.value_or(frames / 2); }
};

// Reads the command line (without the program name). Throws std::invalid_argument with a one-line
// reason for an unknown option, a missing or unknown value.
Options parseOptions(const std::vector<std::string>& arguments);

// The --help text.
std::string usageText();

}  // namespace Qelt::Senvara::Standin
