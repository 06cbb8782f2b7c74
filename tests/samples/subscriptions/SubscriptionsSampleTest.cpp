// The console program as a user runs it: its standard output, standard error and exit status against
// a stand-in runtime that answers in each of the ways the program tells apart.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/ChildProcess.h"
#include "tests/common/LoopbackSocket.h"
#include "tests/common/RegistrySandbox.h"
#include "tests/common/StandinRuntime.h"
#include "tests/common/TestFolders.h"

namespace Qelt::Testing {
namespace {

// Far above the program's longest run (the handshake's 5000 ms wait); reaching it fails the case.
constexpr std::chrono::seconds programBound{30};

const char disconnected[] = "Senvara Client Disconnected.\n";
// The text form of the program's one subscription, as the runtime hands it back.
const char subscriptionText[] =
    "Subscription: (type:CognitiveLoad, sensorInfo:SensorInfo: (deviceId: SensorDeviceId: (id: , subId: ), "
    "location: ), sender:, version:1.1.0)";

struct SampleCase {
    std::string name;
    // Options of the stand-in runtime; nullopt: no runtime listens at the configured port.
    std::optional<std::vector<std::string>> runtime;
    std::string output;
    std::string errors;
    int exitStatus;
    // Which frame of the data channel libzmq refuses (1: the subscriptions, 2: the STOP); 0: none.
    int failingSend = 0;
};

std::ostream& operator<<(std::ostream& out, const SampleCase& test) {
    return out << test.name;
}

// Points the registry's session port at `port`, as an operator would with the runtime's key.
void configurePort(const RegistrySandbox& registry, std::uint16_t port) {
    const std::filesystem::path key = registry.localMachine() / "SOFTWARE" / "Qelt" / "QeltSenvara" / "Config";
    std::filesystem::create_directories(key);
    std::ofstream(key / "values.json") << R"({"sessionListenPort": {"type": "REG_DWORD", "data": )" << port
                                       << "}}\n";
}

// A port on which nothing listens: the kernel's pick, released again.
std::uint16_t unusedPort() {
    return LoopbackSocket::listening().port();
}

BoundedChildResult runSample(int failingSend) {
    // The data folder of the test run keeps the program's log out of the system's folders.
    std::map<std::string, std::optional<std::string>> environment = {{"SENVARA_DATA_ROOT", dataFolder().string()}};
    if (failingSend != 0) {
        environment["LD_PRELOAD"] = SENVARA_FAILING_SEND_SHIM_PATH;
        environment["SENVARA_TEST_FAILING_SEND"] = std::to_string(failingSend);
        // A sanitized build's runtime would otherwise refuse to start behind the preloaded library.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] =
            (sanitizerOptions == nullptr ? std::string() : std::string(sanitizerOptions) + ":") +
            "verify_asan_link_order=0";
    }
    return runChildBounded({SENVARA_SUBSCRIPTIONS_SAMPLE_PATH}, environment, programBound);
}

class SubscriptionsSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SubscriptionsSample, PrintsAndExitsAsTheRuntimeAnswers) {
    const SampleCase& test = GetParam();
    RegistrySandbox registry;
    std::unique_ptr<StandinRuntime> runtime;
    if (test.runtime) {
        std::vector<std::string> options = *test.runtime;
        // The stand-in exits 2 when the program connects under another name or sends a faulty frame.
        options.insert(options.end(), {"--expect-name", "SenvaraMessageVersionClient"});
        runtime = std::make_unique<StandinRuntime>(options);
        configurePort(registry, runtime->port());
    } else {
        configurePort(registry, unusedPort());
    }

    const BoundedChildResult result = runSample(test.failingSend);

    ASSERT_FALSE(result.timedOut);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, test.exitStatus);
    EXPECT_EQ(result.output, test.output);
    EXPECT_EQ(result.errors, test.errors);
    if (runtime) {
        const StandinExit& ended = runtime->stop();
        EXPECT_TRUE(ended.exited && ended.exitStatus == 0)
            << "stand-in runtime: status " << ended.exitStatus << ", " << ended.errors << "\n" << ended.output;
    }
}

// The program's line for one verdict: its own word, then the result's text form.
std::string resultLine(const std::string& verdict, const std::string& error) {
    return "Subscription " + verdict + ": " + subscriptionText + ", Result: " + verdict + ", Error: " + error + "\n";
}

std::string buildError(const std::string& text) {
    return "Error building client: Could not connect to runtime " + text + "\n";
}

// The line for a send that libzmq refused with ENOTSUP once the client existed.
std::string refusedSendError() {
    return "Error running client: BaseZmqSocket.send error: Zmq error: Error Number: " + std::to_string(ENOTSUP) +
           " Error Message: " + std::strerror(ENOTSUP) + " \n";
}

const std::vector<SampleCase> sampleCases = {
    {"Approved", std::vector<std::string>{}, resultLine("Approved", "Success"), disconnected,
     0},
    {"Rejected", std::vector<std::string>{"--subscriptions", "reject"},
     resultLine("Rejected", "Specified version not available error"), disconnected, 0},
    {"Pending", std::vector<std::string>{"--subscriptions", "pending"},
     resultLine("Pending", "Success"), disconnected, 0},
    // A verdict outside the known ones prints nothing but still ends the wait.
    {"UnknownResult", std::vector<std::string>{"--subscriptions", "unknown"}, "", disconnected, 0},
    // No verdict: the program gives up after its 500 ms wait.
    {"NoAnswer", std::vector<std::string>{"--subscriptions", "none"}, "", disconnected, 0},
    // The runtime's STOP ends the wait; the program's own disconnect then reports nothing more.
    {"StopBeforeResults", std::vector<std::string>{"--stop", "before-results"}, "", disconnected, 0},
    // A runtime of ABI 1.0.0 answers no subscription: the client rejects range 1.1.0 itself.
    {"LegacyRuntime", std::vector<std::string>{"--abi", "1.0.0"},
     resultLine("Rejected", "Specified version not available error"), disconnected, 0},
    {"IncompatibleAbi", std::vector<std::string>{"--abi", "2.0.0"}, "",
     buildError("ProtocolError : Connected to legacy runtime with incompatible abi version. Runtime must be updated."),
     1},
    {"RefusingRuntime",
     std::vector<std::string>{"--on-connect", "reject", "--reason", "Preconditions not met to execute action"}, "",
     buildError("HandshakeError : Preconditions not met to execute action"), 1},
    // The client exists but cannot send its subscriptions: not an error of building it.
    {"StartFails", std::vector<std::string>{}, "", refusedSendError(), 1, 1},
    // The STOP of the program's own disconnect is refused after the client reported the disconnect.
    {"DisconnectFails", std::vector<std::string>{}, resultLine("Approved", "Success"),
     disconnected + refusedSendError(), 1, 2},
    // The one case that sits through the handshake's 5000 ms wait.
    {"NoRuntime", std::nullopt, "",
     buildError("HandshakeError : No response from Qelt Senvara Runtime. Make sure Qelt Senvara is installed and "
                "running."),
     1},
};

INSTANTIATE_TEST_SUITE_P(Runs, SubscriptionsSample, ::testing::ValuesIn(sampleCases),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qelt::Testing
