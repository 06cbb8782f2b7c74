// End to end: the stand-in runtime streams CognitiveLoad frames to a connected client (frames delivered
// to its registered callback) and, in the same run, the same frames to a bare loop (PAIR receive, header
// and body parsed into the generated classes). Prints throughput, latency from the runtime's time stamp
// to the callback at 1,000 frames/s, the idle CPU of a connected client and its resident-memory growth
// once warm, with the ratios library / bare. Nothing is asserted about the figures.
//   senvara_bench_e2e [--short] [--standin PATH]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zmq.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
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

struct Settings {
    bool shortRun = false;
    std::string standin = SENVARA_STANDIN_PROGRAM;
    std::string folder;
    int throughputRounds = 3;
    std::uint64_t throughputFrames = 300000;
    std::uint64_t memoryFrames = 1000000;
    std::uint64_t latencyFrames = 5000;
    int idleSeconds = 10;
};

// What one run saw, frame by frame: the same work in the library's callback and the bare loop.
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
        const auto now = Clock::now();
        if (keepLatencies_) {
            latenciesUs_.push_back(microsNow() - sentUs);
        }
        if (count_ == 0) {
            first_ = now;
        }
        last_ = now;
        if (count_ + 1 == warmFrames_) {
            warmRss_ = residentBytes();
        }
        if (++count_ == frames_) {
            endRss_ = residentBytes();
            std::lock_guard<std::mutex> lock(doneLock_);
            done_ = true;
            doneSignal_.notify_all();
        }
    }

    bool waitDone(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(doneLock_);
        return doneSignal_.wait_for(lock, bound, [this] { return done_; });
    }

    double framesPerSecond() const {
        const double seconds = std::chrono::duration<double>(last_ - first_).count();
        return seconds > 0 ? static_cast<double>(count_ - 1) / seconds : 0;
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
    std::uint64_t count_ = 0;
    std::vector<std::int64_t> latenciesUs_;
    Clock::time_point first_;
    Clock::time_point last_;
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

// The library: a client connected to the stand-in, subscribed to CognitiveLoad, counting in its callback.
void runLibrary(const Settings& settings, std::uint64_t frames, double rate, Recorder& recorder) {
    std::vector<std::string> options = streamOptions(frames, rate);
    StandinProcess standin(settings.standin, options, settings.folder, "listening on port ");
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
    if (!recorder.waitDone(std::chrono::seconds(300))) {
        throw std::runtime_error("the client did not receive every frame");
    }
    client->disconnectClient();
}

// The bare loop: a PAIR socket on the stand-in's raw stream, header and body parsed per frame.
void runBare(const Settings& settings, std::uint64_t frames, double rate, Recorder& recorder) {
    std::vector<std::string> options = streamOptions(frames, rate);
    options.push_back("--raw-stream");
    StandinProcess standin(settings.standin, options, settings.folder, "raw stream on port ");
    zmq::context_t context(1);
    zmq::socket_t socket(context, zmq::socket_type::pair);
    socket.set(zmq::sockopt::rcvtimeo, 30000);
    socket.set(zmq::sockopt::linger, 0);
    socket.connect("tcp://127.0.0.1:" + std::to_string(standin.port()));
    for (std::uint64_t index = 0; index < frames;) {
        zmq::message_t message;
        if (!socket.recv(message)) {
            throw std::runtime_error("the bare loop received no frame within 30 s");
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
        // READY comes first, as on a session's data channel; it is no stream frame.
        if (header.messagetype() == cognitiveLoadType) {
            recorder.frame(microsOf(body.timestamp().systemtime()));
            ++index;
        }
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
    StandinProcess standin(settings.standin, streamOptions(0, 0), settings.folder, "listening on port ");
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

void printRow(const char* name, double library, double bare, const char* unit) {
    std::printf("%-44s %12.1f %12.1f %8.2f  %s\n", name, library, bare, bare != 0 ? library / bare : 0.0,
                unit);
}

Settings parseSettings(int argc, char** argv) {
    Settings settings;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--short") {
            settings.shortRun = true;
            settings.throughputRounds = 1;
            settings.throughputFrames = 20000;
            settings.memoryFrames = 50000;
            settings.latencyFrames = 300;
            settings.idleSeconds = 1;
        } else if (argument == "--standin" && index + 1 < argc) {
            settings.standin = argv[++index];
        } else {
            throw std::invalid_argument("usage: senvara_bench_e2e [--short] [--standin PATH]");
        }
    }
    return settings;
}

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
    makePrivateFolders(settings);
    std::printf("end to end, CognitiveLoad from the stand-in runtime; %ld cores%s\n",
                sysconf(_SC_NPROCESSORS_ONLN),
                settings.shortRun ? "; short run: the figures mean little" : "");

    std::vector<double> library;
    std::vector<double> bare;
    for (int round = 0; round < settings.throughputRounds; ++round) {
        Recorder libraryRun(settings.throughputFrames, 0, false);
        runLibrary(settings, settings.throughputFrames, 0, libraryRun);
        library.push_back(libraryRun.framesPerSecond());
        Recorder bareRun(settings.throughputFrames, 0, false);
        runBare(settings, settings.throughputFrames, 0, bareRun);
        bare.push_back(bareRun.framesPerSecond());
    }

    Recorder libraryPaced(settings.latencyFrames, 0, true);
    runLibrary(settings, settings.latencyFrames, 1000, libraryPaced);
    Recorder barePaced(settings.latencyFrames, 0, true);
    runBare(settings, settings.latencyFrames, 1000, barePaced);

    const double idle = idleClientCpuMillis(settings);

    Recorder memoryRun(settings.memoryFrames, settings.memoryFrames / 10, false);
    runLibrary(settings, settings.memoryFrames, 0, memoryRun);

    std::printf("\n%-44s %12s %12s %8s\n", "measure", "library", "bare", "ratio");
    printRow("frames/s delivered, as fast as possible", median(library), median(bare), "(median of rounds)");
    printRow("latency p50 at 1,000 frames/s, us", libraryPaced.latencyPercentileUs(50),
             barePaced.latencyPercentileUs(50), "");
    printRow("latency p99 at 1,000 frames/s, us", libraryPaced.latencyPercentileUs(99),
             barePaced.latencyPercentileUs(99), "");
    std::printf("%-44s %12.1f ms of CPU in %d s\n", "idle connected client", idle, settings.idleSeconds);
    std::printf("%-44s %12.1f kB over %llu frames after %llu warm-up frames\n", "resident memory growth",
                static_cast<double>(memoryRun.rssGrowthBytes()) / 1024.0,
                static_cast<unsigned long long>(settings.memoryFrames - settings.memoryFrames / 10),
                static_cast<unsigned long long>(settings.memoryFrames / 10));
    std::printf("(ratio library / bare: above 1 is better for throughput, below 1 for latency)\n");
    std::string remove = "rm -rf '" + settings.folder + "'";
    return std::system(remove.c_str()) == 0 ? 0 : 0;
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
