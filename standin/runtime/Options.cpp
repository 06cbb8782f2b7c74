/*
 * Turns the command line into an Options value and produces the --help text. parseOptions reads
 * the arguments once, left to right. Three flags are handled inline. Every other option is looked
 * up in the valueOptions map, whose setter takes the following argument and converts it with
 * lookUp for enumerations, splitList for comma lists or readNumber for numbers. Sensor type names
 * and malformed kind names are checked against the SensorStream tables, and those same tables
 * supply the lists usageText prints, so validation and help always agree. Any bad input ends
 * parsing with std::invalid_argument carrying a one-line reason.
 */
#include "standin/runtime/Options.h"

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "standin/runtime/SensorStream.h"

namespace Qelt::Senvara::Standin {
namespace {

// Pairs of command-line text and enumeration value; a vector keeps the order in which lookUp's
// error message lists the accepted names.
template <typename Value>
using NameTable = std::vector<std::pair<std::string, Value>>;

// Shared by --on-connect and --on-client-ready, so both options accept every reply, including
// finalize for CONNECT and accept for CLIENT_READY.
const NameTable<HandshakeReply> handshakeReplies = {
    {"accept", HandshakeReply::Accept}, {"finalize", HandshakeReply::Finalize},
    {"reject", HandshakeReply::Reject}, {"silent", HandshakeReply::Silent},
    {"empty", HandshakeReply::Empty},   {"module-signal", HandshakeReply::ModuleSignal}};
const NameTable<ReadyMode> readyModes = {{"send", ReadyMode::Send},
                                         {"reject", ReadyMode::Reject},
                                         {"empty", ReadyMode::Empty},
                                         {"vanish", ReadyMode::Vanish},
                                         {"none", ReadyMode::None}};
// Names for --before-ready items; a list may name the same item any number of times, and each
// occurrence is kept.
const NameTable<BeforeReadyItem> beforeReadyItems = {{"data", BeforeReadyItem::Data},
                                                     {"stop", BeforeReadyItem::Stop},
                                                     {"wake", BeforeReadyItem::Wake},
                                                     {"results", BeforeReadyItem::Results}};
const NameTable<SubscriptionPolicy> subscriptionPolicies = {{"approve", SubscriptionPolicy::Approve},
                                                            {"reject", SubscriptionPolicy::Reject},
                                                            {"pending", SubscriptionPolicy::Pending},
                                                            {"unknown", SubscriptionPolicy::Unknown},
                                                            {"none", SubscriptionPolicy::None}};
const NameTable<DataVaultPolicy> dataVaultPolicies = {{"accept", DataVaultPolicy::Accept},
                                                      {"reject", DataVaultPolicy::Reject},
                                                      {"none", DataVaultPolicy::None}};
const NameTable<RuntimeStop> runtimeStops = {{"never", RuntimeStop::Never},
                                             {"before-results", RuntimeStop::BeforeResults},
                                             {"after-results", RuntimeStop::AfterResults},
                                             {"after-stream", RuntimeStop::AfterStream}};
const NameTable<StreamStart> streamStarts = {{"subscriptions", StreamStart::Subscriptions},
                                             {"ready", StreamStart::Ready}};

// Finds an exact, case-sensitive match by scanning in table order. On a miss the message joins
// every name, e.g. lookUp(readyModes, "--ready", "later") throws: --ready: unknown value "later"
// (one of send, reject, empty, vanish, none).
template <typename Value>
Value lookUp(const NameTable<Value>& table, const std::string& option, const std::string& text) {
    for (const auto& [name, value] : table) {
        if (name == text) {
            return value;
        }
    }
    std::string names;
    for (const auto& entry : table) {
        // The separator goes only before the second and later names, so the list has no leading
        // comma.
        names += (names.empty() ? "" : ", ") + entry.first;
    }
    throw std::invalid_argument(option + ": unknown value \"" + text + "\" (one of " + names + ")");
}

// Splits on commas and drops empty pieces, so "data,,stop," yields data and stop, and an empty
// value yields no items, leaving the option's list unchanged. Spaces are kept, so "data, stop"
// hands " stop" to lookUp, which refuses it.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

// Accepts the text only when stold read all of it and the value is at least `least`; "12ms" stops
// after 2 of 4 characters and is refused. A throw from stold becomes used = 0, so every unreadable
// text gets the same message. The cast then drops any fraction for integer types: "--port 8.9"
// gives 8, while --rate keeps 2.5.
template <typename Number>
Number readNumber(const std::string& option, const std::string& text, Number least) {
    std::size_t used = 0;
    long double value = 0;
    try {
        value = std::stold(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::to_string of a double bound prints six decimals, so a --rate error reads "at least
    // 0.000000".
    if (used != text.size() || text.empty() || value < least) {
        throw std::invalid_argument(option + ": \"" + text + "\" is not a number of at least " +
                                    std::to_string(least));
    }
    return static_cast<Number>(value);
}

using Setter = std::function<void(Options&, const std::string&)>;

// Every option that takes a value; the flags are handled beside it.
const std::map<std::string, Setter>& valueOptions() {
    // Built once, on the first call, and reused by every later parse. Each setter receives the
    // argument that follows its option. Scalar options overwrite, so the last occurrence wins;
    // --before-ready and --malformed append, so repeating them concatenates the lists. Lower
    // bounds: --sessions and --lifetime 1, every other number 0, where a --port of 0 asks for a
    // free port.
    static const std::map<std::string, Setter> table = {
        {"--port", [](Options& o, const std::string& v) { o.port = readNumber<int>("--port", v, 0); }},
        {"--sessions",
         [](Options& o, const std::string& v) { o.sessions = readNumber<int>("--sessions", v, 1); }},
        {"--lifetime",
         [](Options& o, const std::string& v) { o.lifetimeMs = readNumber<int>("--lifetime", v, 1); }},
        {"--client-timeout",
         [](Options& o, const std::string& v) {
             o.clientTimeoutMs = readNumber<int>("--client-timeout", v, 0);
         }},
        {"--drain", [](Options& o, const std::string& v) { o.drainMs = readNumber<int>("--drain", v, 0); }},
        {"--on-connect",
         [](Options& o, const std::string& v) { o.onConnect = lookUp(handshakeReplies, "--on-connect", v); }},
        {"--on-client-ready",
         [](Options& o, const std::string& v) {
             o.onClientReady = lookUp(handshakeReplies, "--on-client-ready", v);
         }},
        {"--reason", [](Options& o, const std::string& v) { o.reason = v; }},
        {"--abi", [](Options& o, const std::string& v) { o.abiVersion = v; }},
        {"--expect-name", [](Options& o, const std::string& v) { o.expectedClientName = v; }},
        {"--before-ready",
         [](Options& o, const std::string& v) {
             // Each item is looked up on its own, so one bad item rejects the option and names
             // that item; the throw ends parsing, so the partly filled list is never returned.
             for (const auto& item : splitList(v)) {
                 o.beforeReady.push_back(lookUp(beforeReadyItems, "--before-ready", item));
             }
         }},
        {"--ready", [](Options& o, const std::string& v) { o.ready = lookUp(readyModes, "--ready", v); }},
        {"--subscriptions",
         [](Options& o, const std::string& v) {
             o.subscriptions = lookUp(subscriptionPolicies, "--subscriptions", v);
         }},
        {"--data-vault",
         [](Options& o, const std::string& v) {
             o.dataVault = lookUp(dataVaultPolicies, "--data-vault", v);
         }},
        {"--stop", [](Options& o, const std::string& v) { o.stop = lookUp(runtimeStops, "--stop", v); }},
        {"--stream",
         [](Options& o, const std::string& v) {
             // Checked here so the stream code can rely on the name being in the sensor table. The
             // name is stored, not the pointer that findSensorType returns.
             if (findSensorType(v) == nullptr) {
                 throw std::invalid_argument("--stream: unknown sensor type \"" + v + "\" (one of " +
                                             sensorTypeNames() + ")");
             }
             o.streamType = v;
         }},
        {"--frames",
         [](Options& o, const std::string& v) { o.frames = readNumber<std::uint64_t>("--frames", v, 0); }},
        {"--rate", [](Options& o, const std::string& v) { o.rate = readNumber<double>("--rate", v, 0); }},
        {"--stream-start",
         [](Options& o, const std::string& v) { o.streamStart = lookUp(streamStarts, "--stream-start", v); }},
        {"--malformed",
         [](Options& o, const std::string& v) {
             // Validating each kind now means makeMalformedFrame never meets an unknown kind from
             // the command line. Kinds keep their order and any duplicates.
             for (const auto& kind : splitList(v)) {
                 if (!isMalformedKind(kind)) {
                     throw std::invalid_argument("--malformed: unknown kind \"" + kind + "\" (one of " +
                                                 malformedKindNames() + ")");
                 }
                 o.malformed.push_back(kind);
             }
         }},
        {"--malformed-at",
         [](Options& o, const std::string& v) {
             // Stays absent unless given; malformedPosition then falls back to frames / 2, so 9
             // frames give position 4.
             o.malformedAt = readNumber<std::uint64_t>("--malformed-at", v, 0);
         }},
        {"--vanish-after",
         [](Options& o, const std::string& v) {
             o.vanishAfter = readNumber<std::uint64_t>("--vanish-after", v, 0);
         }},
    };
    return table;
}

}  // namespace

// An absent version (after --no-abi), an empty text or exactly "1.0.0" counts as legacy; any other
// text, even "1.0", does not.
bool Options::legacyRuntime() const {
    return !abiVersion || abiVersion->empty() || *abiVersion == "1.0.0";
}

// Flags take no value. --no-abi clears abiVersion, so order matters: "--abi 2.0.0 --no-abi" leaves
// no version, while "--no-abi --abi 2.0.0" restores one. --help only sets a field, so the options
// after it are still parsed and can still throw.
Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--no-abi") {
            options.abiVersion.reset();
        } else if (option == "--raw-stream") {
            options.rawStream = true;
        } else if (const auto found = valueOptions().find(option); found != valueOptions().end()) {
            // An option in last place has no value to take.
            if (i + 1 == arguments.size()) {
                throw std::invalid_argument(option + ": missing value");
            }
            // ++i consumes the value so it is never read as an option: "--reason --help" sets the
            // reason to the text --help.
            found->second(options, arguments[++i]);
        } else {
            throw std::invalid_argument("unknown option \"" + option + "\" (see --help)");
        }
    }
    return options;
}

// The sensor type names and malformed kind names are spliced in from the SensorStream tables on
// each call, so the help lists exactly what --stream and --malformed accept.
std::string usageText() {
    return R"(senvara-standin-runtime: a stand-in for the sensor runtime, for tests and benchmarks.

Serves the runtime's side of the protocol on 127.0.0.1: a REP session socket, the handshake
(CONNECT -> ACCEPT, CLIENT_READY -> FINALIZE), two bound PAIR data sockets handed out as
"tcp://localhost:<port>", READY, answers to subscription lists and data-vault actions, an optional
stream of sensor frames, and STOP. It checks every frame the client sends (layout, header fields,
sender texts, CONNECT and CLIENT_READY contents) and exits 2 at the first fault.

Usage: senvara-standin-runtime [option value]... [--no-abi] [--raw-stream] [--help]

Session
  --port N               session port; 0 (default) takes a free one. Once listening the program
                         prints "listening on port N" on standard output.
  --sessions N           sessions to serve before exiting (default 1)
  --lifetime MS          bound on the program's own life (default 60000); reaching it exits 3
  --client-timeout MS    wait for CLIENT_READY after ACCEPT (default 10000); then the session ends
  --drain MS             reading goes on this long after the client's first STOP (default 100)
Handshake
  --on-connect R         reply to CONNECT: accept (default), reject, silent, finalize, empty
                         (a zero-length frame) or module-signal (a ModuleControlSignal READY)
  --on-client-ready R    reply to CLIENT_READY: finalize (default), reject, silent, accept, empty,
                         module-signal
  --reason TEXT          reasonForRejection of every REJECT (default "Rejected by the stand-in runtime")
  --abi TEXT             endpointAbiVersion of ACCEPT (default "1.1.0"); "1.0.0" makes a legacy runtime
  --no-abi               leave endpointAbiVersion out of ACCEPT (a legacy runtime)
  --expect-name TEXT     CONNECT must carry this connectionName
Data channel
  --before-ready LIST    frames sent before READY, comma-separated: data (one stream frame),
                         stop, wake (module signals), results (an empty SubscriptionResultList)
  --ready M              send (default) READY, reject (a SessionControlSignal REJECT with the
                         reason), empty (a zero-length frame), vanish (close the data sockets),
                         none (send nothing)
  --subscriptions P      answer to each SubscriptionList: approve (default: APPROVED,
                         SUCCESS_NO_ERROR), reject (REJECTED, SPECIFIED_VERSION_NOT_AVAILABLE_ERROR),
                         pending (PENDING, SUCCESS_NO_ERROR), unknown (result 7, error 8, values
                         outside the schema), none; one result per subscription, in order, each
                         holding the subscription as received. A legacy runtime answers none.
  --data-vault P         accept (default: started, stopped, or rejected when already started or
                         not started), reject (RECORDING_START_REJECTED / RECORDING_STOP_REJECTED
                         with CONNECTION_FAILED_ERROR), none
  --stop W               STOP of the runtime's own: never (default), before-results or
                         after-results (around the answer to the first SubscriptionList),
                         after-stream
Stream
  --stream TYPE          sensor type of the stream and of "data" frames (default CognitiveLoad):
                         )" +
           sensorTypeNames() +
           R"(
  --frames N             frames in the stream (default 0). Frame i (from 0) carries i in its main
                         value (the load, rate, sdnn, left gaze x, first PPG value, acceleration x,
                         first EMG value, feature, left ambient r, smiling, frame number), sensor id
                         "standin" in its header, and its type's version (1.1.0 for the cognitive-
                         load types, else 1.0.0).
  --rate HZ              frames per second; 0 (default) as fast as the client takes them. Every
                         frame waits until the client's socket takes it; none is dropped. At a rate
                         each frame is made, and time-stamped, when it is due; at rate 0 the first
                         1024 frames are made once and sent again in turn (frame i is frame i mod 1024,
                         time stamps included).
  --stream-start S       subscriptions (default: after the answer to the first SubscriptionList)
                         or ready (right after READY)
  --malformed LIST       frames inserted before stream frame --malformed-at, comma-separated:
                         )" +
           malformedKindNames() +
           R"(
  --malformed-at I       default: the middle of the stream (frames / 2)
  --vanish-after I       close the data sockets after I stream frames, ending the session
  --raw-stream           no session at all: bind a data channel's two PAIR sockets on 127.0.0.1, print
                         "raw stream on port N" (the socket to read) and serve the channel as after a
                         handshake, the stream (--stream, --frames, --rate) right after READY, until
                         the program ends. For the benchmarks' bare receive loop.

Standard output, one line per event, flushed: "listening on port N", "received CONNECT name=...",
"received CLIENT_READY", "received SubscriptionList [type=21 range=\"1.1.0\" sender=\"\" id=\"\"
subId=\"\" location=\"\"] ...", "received DataVaultAction START_RECORDING", "received STOP",
"sent ACCEPT", "sent FINALIZE", "sent READY", "sent SubscriptionResultList N", "sent STOP",
"stream done N", "vanished", "no CLIENT_READY", "session ended".
Exit status: 0 sessions served (or stopped by SIGTERM/SIGINT), 1 bad options or setup,
2 a check of the client's frames failed (reason on standard error), 3 lifetime reached.
)";
}

}  // namespace Qelt::Senvara::Standin
