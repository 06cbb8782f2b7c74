// End to end: the stand-in runtime streams CognitiveLoad frames to three receivers, in rounds of random
// order: a client connected to it (frames delivered to its registered callback), a bare loop (PAIR
// receive, header and body parsed into the generated classes) and a drain (PAIR receive, nothing
// parsed), which shows what the stand-in sends at most, so that a receiver limited by the sender is
// told apart from one limited by its own work. Prints frames per second and the receiving thread's CPU
// time per frame, latency from the runtime's time stamp to the receiver at 1,000 frames/s, the idle
// CPU of a connected client and its resident-memory growth once warm, with the ratios library / bare.
// Nothing is asserted about the figures.
//   senvara_bench_e2e [--short] [--no-pin] [--standin PATH]
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zmq.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "abi/messages/MessageVersion.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "bench/e2e/StandinProcess.h"
#include "senvara/Client.h"
#include "senvara/NerimConnection.h"

namespace Qelt::Senvara::Bench {
namespace {

using Clock = std::chrono::steady_clock;

// A receiver that sees no frame for this long fails the run (a stalled stream, never a hang).
constexpr std::chrono::seconds stallBound{10};
// A receiver within this share of the drain's rate shows the sender, not itself.
constexpr double senderBoundShare = 0.9;

// The stand-in and the receivers on cores of their own, so neither takes the other's time.
struct CorePlan {
    std::vector<int> standin;    // empty: not pinned
    std::vector<int> receivers;  // this program and every thread it starts
};

struct Settings {
    bool shortRun = false;
    bool pin = true;
    std::string standin = SENVARA_STANDIN_PROGRAM;
    std::string folder;
    CorePlan cores;
    int throughputRounds = 5;
    std::uint64_t warmUpFrames = 200000;
    std::uint64_t leastRoundFrames = 500000;
    double leastRoundSeconds = 0.3;  // of receiving at the bare loop's rate, so a round is never too short
    std::uint64_t memoryFrames = 1000000;
    std::uint64_t latencyFrames = 5000;
    int idleSeconds = 10;
};

double threadCpuMicros() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) / 1e3;
}

// What one run saw, frame by frame, on the thread that receives the frames.
class Recorder {
public:
    // Latencies are kept only when asked for: their list would grow the resident memory measured.
    Recorder(std::uint64_t frames, std::uint64_t warmFrames, bool keepLatencies)
        : frames_(frames), warmFrames_(warmFrames), keepLatencies_(keepLatencies) {
        if (keepLatencies_) {
            latenciesUs_.reserve(frames);
        }
    }

    // sentUs: the frame's own time stamp (the runtime's system clock when it made the frame).
    void frame(std::int64_t sentUs) {
        if (keepLatencies_) {
            latenciesUs_.push_back(microsNow() - sentUs);
        }
        const std::uint64_t count = count_.load(std::memory_order_relaxed) + 1;
        // The clocks are read at the first and the last frame only, so they add nothing per frame.
        if (count == 1) {
            first_ = Clock::now();
            firstCpuUs_ = threadCpuMicros();
        }
        if (count == warmFrames_) {
            warmRss_ = residentBytes();
        }
        if (count == frames_) {
            last_ = Clock::now();
            lastCpuUs_ = threadCpuMicros();
            endRss_ = residentBytes();
        }
        count_.store(count, std::memory_order_release);
        if (count == frames_) {
            std::lock_guard<std::mutex> lock(doneLock_);
            done_ = true;
            doneSignal_.notify_all();
        }
    }

    // Waits until every frame came; throws when a stall bound passes without a new frame.
    void waitDone(const std::string& receiver) {
        std::unique_lock<std::mutex> lock(doneLock_);
        std::uint64_t seen = 0;
        while (!doneSignal_.wait_for(lock, stallBound, [this] { return done_; })) {
            const std::uint64_t now = count_.load(std::memory_order_acquire);
            if (now == seen) {
                throw std::runtime_error(receiver + " received no frame within " +
                                         std::to_string(stallBound.count()) + " s (" + std::to_string(now) +
                                         " of " + std::to_string(frames_) + ")");
            }
            seen = now;
        }
    }

    double framesPerSecond() const {
        const double seconds = std::chrono::duration<double>(last_ - first_).count();
        return seconds > 0 ? static_cast<double>(frames_ - 1) / seconds : 0;
    }

    // CPU time of the receiving thread per frame, from the first frame to the last.
    double cpuMicrosPerFrame() const {
        return frames_ > 1 ? (lastCpuUs_ - firstCpuUs_) / static_cast<double>(frames_ - 1) : 0;
    }

    // The given percentile of the latencies, skipping the first twentieth (connection warm-up).
    double latencyPercentileUs(double percentile) const {
        std::vector<std::int64_t> sorted(latenciesUs_.begin() + static_cast<long>(latenciesUs_.size() / 20),
                                         latenciesUs_.end());
        if (sorted.empty()) {
            return 0;
        }
        std::sort(sorted.begin(), sorted.end());
        const auto index =
            static_cast<std::size_t>(percentile / 100.0 * static_cast<double>(sorted.size() - 1));
        return static_cast<double>(sorted[index]);
    }

    long rssGrowthBytes() const { return endRss_ - warmRss_; }

    static std::int64_t microsNow() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    static long residentBytes() {
        std::ifstream statm("/proc/self/statm");
        long size = 0;
        long resident = 0;
        statm >> size >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }

private:
    const std::uint64_t frames_;
    const std::uint64_t warmFrames_;
    const bool keepLatencies_;
    std::atomic<std::uint64_t> count_{0};  // written by the receiving thread only
    std::vector<std::int64_t> latenciesUs_;
    Clock::time_point first_;
    Clock::time_point last_;
    double firstCpuUs_ = 0;
    double lastCpuUs_ = 0;
    long warmRss_ = 0;
    long endRss_ = 0;
    std::mutex doneLock_;  // guards done_
    std::condition_variable doneSignal_;
    bool done_ = false;
};

std::vector<std::string> streamOptions(std::uint64_t frames, double rate) {
    return {"--stream", "CognitiveLoad",      "--frames",   std::to_string(frames),
            "--rate",   std::to_string(rate), "--lifetime", "600000"};
}

constexpr std::uint32_t cognitiveLoadType = 21;

std::int64_t microsOf(const google::protobuf::Timestamp& time) {
    return time.seconds() * 1000000 + time.nanos() / 1000;
}

// The library: a client connected to the stand-in, subscribed to CognitiveLoad, counting in its callback
// (which runs on the client's reader thread).
void runLibrary(const Settings& settings, std::uint64_t frames, double rate, Recorder& recorder) {
    StandinProcess standin(settings.standin, streamOptions(frames, rate), settings.folder,
                           "listening on port ", settings.cores.standin);
    auto client = std::make_unique<Client>(std::make_unique<NerimConnection>("SenvaraBench", standin.port()),
                                           [](Client::State) {});
    client->registerCallback<Abi::CognitiveLoad>([&recorder](std::shared_ptr<Abi::CognitiveLoad> load) {
        recorder.frame(load->timestamp.systemTimeMicroSeconds);
    });
    Abi::SubscriptionList list;
    Abi::Subscription subscription = Abi::Subscription::forType<Abi::CognitiveLoad>();
    subscription.setVersionSemantic(Abi::MessageVersionSemantic("1.1.0"));
    list.getSubscriptions().push_back(subscription);
    client->setSubscriptions(list);
    client->startClient();
    recorder.waitDone("the client");
    client->disconnectClient();
}

// A PAIR socket on the stand-in's raw stream, read on this thread. The bare loop parses header and
// body of every frame; the drain only takes the frames off the socket.
void runRawReceiver(const Settings& settings, bool parse, std::uint64_t frames, double rate,
                    Recorder& recorder) {
    std::vector<std::string> options = streamOptions(frames, rate);
    options.push_back("--raw-stream");
    StandinProcess standin(settings.standin, options, settings.folder, "raw stream on port ",
                           settings.cores.standin);
    zmq::context_t context(1);
    zmq::socket_t socket(context, zmq::socket_type::pair);
    socket.set(zmq::sockopt::rcvtimeo, static_cast<int>(std::chrono::milliseconds(stallBound).count()));
    socket.set(zmq::sockopt::linger, 0);
    socket.connect("tcp://127.0.0.1:" + std::to_string(standin.port()));
    const std::string receiver = parse ? "the bare loop" : "the drain";
    // READY comes first, as on a session's data channel; it is no stream frame.
    bool ready = false;
    for (std::uint64_t index = 0; index < frames;) {
        zmq::message_t message;
        if (!socket.recv(message)) {
            throw std::runtime_error(receiver + " received no frame within " +
                                     std::to_string(stallBound.count()) + " s (" + std::to_string(index) +
                                     " of " + std::to_string(frames) + ")");
        }
        if (!parse) {
            if (ready) {
                recorder.frame(0);
                ++index;
            }
            ready = true;
            continue;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(message.data());
        if (message.size() < 4) {
            throw std::runtime_error("a frame without its length field");
        }
        const std::uint32_t headerSize =
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        Abi::proto_PackageDeclaration header;
        Abi::proto_CognitiveLoad body;
        if (headerSize > message.size() - 4 ||
            !header.ParseFromArray(bytes + 4, static_cast<int>(headerSize)) ||
            !body.ParseFromArray(bytes + 4 + headerSize, static_cast<int>(message.size() - 4 - headerSize))) {
            throw std::runtime_error("a frame that does not parse");
        }
        if (header.messagetype() == cognitiveLoadType) {
            recorder.frame(microsOf(body.timestamp().systemtime()));
            ++index;
        }
    }
}

enum class Receiver { Library, Bare, Drain };
constexpr std::array<Receiver, 3> receivers = {Receiver::Library, Receiver::Bare, Receiver::Drain};

void runReceiver(const Settings& settings, Receiver receiver, std::uint64_t frames, double rate,
                 Recorder& recorder) {
    if (receiver == Receiver::Library) {
        runLibrary(settings, frames, rate, recorder);
    } else {
        runRawReceiver(settings, receiver == Receiver::Bare, frames, rate, recorder);
    }
}

// CPU time of this process (every thread), in milliseconds.
double cpuMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto millis = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return millis(usage.ru_utime) + millis(usage.ru_stime);
}

double idleClientCpuMillis(const Settings& settings) {
    StandinProcess standin(settings.standin, streamOptions(0, 0), settings.folder, "listening on port ",
                           settings.cores.standin);
    auto client = std::make_unique<Client>(std::make_unique<NerimConnection>("SenvaraBench", standin.port()),
                                           [](Client::State) {});
    client->startClient();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // settled: the subscription answered
    const double before = cpuMillis();
    std::this_thread::sleep_for(std::chrono::seconds(settings.idleSeconds));
    const double used = cpuMillis() - before;
    client->disconnectClient();
    return used;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The throughput and reader CPU of every round, per receiver.
struct Rounds {
    std::uint64_t frames = 0;
    std::array<std::vector<double>, receivers.size()> framesPerSecond;
    std::array<std::vector<double>, receivers.size()> cpuMicrosPerFrame;

    double rate(Receiver receiver) const { return median(framesPerSecond[static_cast<int>(receiver)]); }
    double cpu(Receiver receiver) const { return median(cpuMicrosPerFrame[static_cast<int>(receiver)]); }
    bool senderBound(Receiver receiver) const {
        return rate(receiver) >= senderBoundShare * rate(Receiver::Drain);
    }
};

Rounds measureThroughput(const Settings& settings) {
    // A warm-up round (not counted) sets the round length from the bare loop's rate.
    Recorder warmUp(settings.warmUpFrames, 0, false);
    runRawReceiver(settings, true, settings.warmUpFrames, 0, warmUp);
    Rounds rounds;
    rounds.frames =
        std::max(settings.leastRoundFrames,
                 static_cast<std::uint64_t>(warmUp.framesPerSecond() * settings.leastRoundSeconds));
    std::mt19937 shuffler{std::random_device{}()};
    std::array<Receiver, receivers.size()> order = receivers;
    for (int round = 0; round < settings.throughputRounds; ++round) {
        // Each round in its own order, so a change in the machine's load falls on every receiver alike.
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const Receiver receiver : order) {
            Recorder recorder(rounds.frames, 0, false);
            runReceiver(settings, receiver, rounds.frames, 0, recorder);
            rounds.framesPerSecond[static_cast<int>(receiver)].push_back(recorder.framesPerSecond());
            rounds.cpuMicrosPerFrame[static_cast<int>(receiver)].push_back(recorder.cpuMicrosPerFrame());
        }
    }
    return rounds;
}

std::string coreList(const std::vector<int>& cores) {
    std::string text;
    for (const int core : cores) {
        text += (text.empty() ? "" : ",") + std::to_string(core);
    }
    return text;
}

// Of the cores this program may use, the last two go to the stand-in (its sending thread and its
// ZeroMQ I/O thread) and the three before them to the receivers (the receiving thread, its ZeroMQ I/O
// thread, the client's other threads). Fewer than five cores: nothing is pinned.
CorePlan planCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return {};
    }
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) {
            cores.push_back(core);
        }
    }
    if (cores.size() < 5) {
        return {};
    }
    CorePlan plan;
    plan.standin.assign(cores.end() - 2, cores.end());
    plan.receivers.assign(cores.end() - 5, cores.end() - 2);
    // Before any thread starts, so every thread of this program inherits the receivers' cores.
    cpu_set_t receiving;
    CPU_ZERO(&receiving);
    for (const int core : plan.receivers) {
        CPU_SET(core, &receiving);
    }
    if (sched_setaffinity(0, sizeof receiving, &receiving) != 0) {
        return {};
    }
    return plan;
}

std::string loadText() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) {
        return "unknown";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// One row: library, bare, their ratio and, where there is one, the drain's figure.
void printRow(const char* name, double library, double bare, const char* ratio, const double* drain) {
    char ratioText[32];
    if (ratio == nullptr) {
        std::snprintf(ratioText, sizeof ratioText, "%.3f", bare != 0 ? library / bare : 0.0);
        ratio = ratioText;
    }
    std::printf("%-40s %12.2f %12.2f %12s", name, library, bare, ratio);
    if (drain != nullptr) {
        std::printf(" %12.2f", *drain);
    }
    std::printf("\n");
}

void printThroughput(const Rounds& rounds) {
    const double sender = rounds.rate(Receiver::Drain);
    const bool senderBound = rounds.senderBound(Receiver::Library) || rounds.senderBound(Receiver::Bare);
    printRow("frames/s delivered, as fast as possible", rounds.rate(Receiver::Library),
             rounds.rate(Receiver::Bare), senderBound ? "sender-bound" : nullptr, &sender);
    const auto share = [&](Receiver receiver) {
        if (rounds.senderBound(receiver)) {
            std::printf(" %12s", "sender-bound");
        } else {
            std::printf(" %12.3f", rounds.rate(receiver) / sender);
        }
    };
    std::printf("%-40s", "  share of the sender's rate");
    share(Receiver::Library);
    share(Receiver::Bare);
    std::printf("\n");
    const double drainCpu = rounds.cpu(Receiver::Drain);
    printRow("reader thread CPU per frame, us", rounds.cpu(Receiver::Library), rounds.cpu(Receiver::Bare),
             nullptr, &drainCpu);
}

Settings parseSettings(int argc, char** argv) {
    Settings settings;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--short") {
            settings.shortRun = true;
            settings.throughputRounds = 1;
            settings.warmUpFrames = 5000;
            settings.leastRoundFrames = 20000;
            settings.leastRoundSeconds = 0;
            settings.memoryFrames = 50000;
            settings.latencyFrames = 300;
            settings.idleSeconds = 1;
        } else if (argument == "--no-pin") {
            settings.pin = false;
        } else if (argument == "--standin" && index + 1 < argc) {
            settings.standin = argv[++index];
        } else {
            throw std::invalid_argument("usage: senvara_bench_e2e [--short] [--no-pin] [--standin PATH]");
        }
    }
    return settings;
}

// Removes the private folder however the run ends.
struct FolderRemoval {
    std::string folder;
    ~FolderRemoval() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// A private folder for the client's log and registry, so the machine's own are never touched.
void makePrivateFolders(Settings& settings) {
    std::string pattern = "/tmp/senvara-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    settings.folder = pattern;
    const std::string data = settings.folder + "/data";
    const std::string registry = settings.folder + "/registry";
    mkdir(data.c_str(), 0700);
    mkdir(registry.c_str(), 0700);
    setenv("SENVARA_DATA_ROOT", data.c_str(), 1);
    setenv("SENVARA_REGISTRY_ROOT", registry.c_str(), 1);
}

int run(int argc, char** argv) {
    Settings settings = parseSettings(argc, argv);
    if (settings.pin) {
        settings.cores = planCores();
    }
    makePrivateFolders(settings);
    const FolderRemoval removal{settings.folder};
    std::printf("end to end, CognitiveLoad from the stand-in runtime; %ld cores; load %s at start%s\n",
                sysconf(_SC_NPROCESSORS_ONLN), loadText().c_str(),
                settings.shortRun ? "; short run: the figures mean little" : "");
    if (settings.cores.standin.empty()) {
        std::printf("not pinned: the stand-in and the receivers share every core\n");
    } else {
        std::printf("pinned: the stand-in on cores %s, the receivers (this program) on cores %s\n",
                    coreList(settings.cores.standin).c_str(), coreList(settings.cores.receivers).c_str());
    }
    std::fflush(stdout);

    const Rounds rounds = measureThroughput(settings);

    Recorder libraryPaced(settings.latencyFrames, 0, true);
    runReceiver(settings, Receiver::Library, settings.latencyFrames, 1000, libraryPaced);
    Recorder barePaced(settings.latencyFrames, 0, true);
    runReceiver(settings, Receiver::Bare, settings.latencyFrames, 1000, barePaced);

    const double idle = idleClientCpuMillis(settings);

    Recorder memoryRun(settings.memoryFrames, settings.memoryFrames / 10, false);
    runReceiver(settings, Receiver::Library, settings.memoryFrames, 0, memoryRun);

    std::printf("\nthroughput: median of %d rounds of %llu frames per receiver, each round in random order\n",
                settings.throughputRounds, static_cast<unsigned long long>(rounds.frames));
    std::printf("%-40s %12s %12s %12s %12s\n", "measure", "library", "bare", "ratio", "drain");
    printThroughput(rounds);
    printRow("latency p50 at 1,000 frames/s, us", libraryPaced.latencyPercentileUs(50),
             barePaced.latencyPercentileUs(50), nullptr, nullptr);
    printRow("latency p99 at 1,000 frames/s, us", libraryPaced.latencyPercentileUs(99),
             barePaced.latencyPercentileUs(99), nullptr, nullptr);
    std::printf("%-40s %12.1f ms of CPU in %d s\n", "idle connected client", idle, settings.idleSeconds);
    std::printf("%-40s %12.1f kB over %llu frames after %llu warm-up frames\n", "resident memory growth",
                static_cast<double>(memoryRun.rssGrowthBytes()) / 1024.0,
                static_cast<unsigned long long>(settings.memoryFrames - settings.memoryFrames / 10),
                static_cast<unsigned long long>(settings.memoryFrames / 10));
    std::printf(
        "(ratio library / bare: above 1 is better for throughput, below 1 for CPU and latency;\n"
        " drain: a receiver that takes the same raw stream off its socket and parses nothing, so its\n"
        " rate is what the stand-in sends at most; \"sender-bound\": a receiver within %.0f %% of it,\n"
        " whose rate shows the sender rather than the receiver)\n",
        (1 - senderBoundShare) * 100);
    std::printf("load %s at end\n", loadText().c_str());
    return 0;
}

}  // namespace
}  // namespace Qelt::Senvara::Bench

int main(int argc, char** argv) {
    try {
        return Qelt::Senvara::Bench::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "senvara_bench_e2e: %s\n", error.what());
        return 1;
    }
}
