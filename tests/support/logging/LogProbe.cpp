// A program that logs in one of several ways and then ends, so that tests can look at the log file it
// leaves and at how it ended. Usage: senvara_log_probe DATA-FOLDER SCENARIO
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/logging/Log.h"
#include "support/platform/KnownFolders.h"

namespace {
using namespace Qelt::Senvara;

void eachLevel() {
    SENVARA_LOG_TRACE(abiLogModule, "level TRACE");
    SENVARA_LOG_DEBUG(abiLogModule, "level DEBUG");
    SENVARA_LOG_INFO(abiLogModule, "level INFO");
    SENVARA_LOG_WARN(abiLogModule, "level WARN");
    SENVARA_LOG_ERROR(abiLogModule, "level ERROR");
}

// The level of a module is read once, when the module first logs.
void levelFixedAtFirstUse() {
    SENVARA_LOG_DEBUG(abiLogModule, "abi debug before");
    setenv("SENVARA_LOG_LEVEL", "1", 1);
    SENVARA_LOG_DEBUG(abiLogModule, "abi debug after");
    SENVARA_LOG_DEBUG(clientLogModule, "client debug after");
}

void text() {
    SENVARA_LOG_INFO(abiLogModule, L"wide caf\u00E9 \u65E5\u672C \U0001F600");
    SENVARA_LOG_INFO(abiLogModule, "narrow caf\xC3\xA9 " << 42 << ' ' << 2.5);
}

void rollover() {
    const std::string filler(1000, 'x');
    for (int i = 0; i < 23000; ++i) {
        SENVARA_LOG_INFO(abiLogModule, "line " << i << ' ' << filler);
    }
}

// Ends without shutting the log down: what the queues hold must still reach the file. The client
// module's worker gets its first line just before the end, which is when an unguarded exit crashes.
void exitWithoutShutdown() {
    for (int i = 0; i < 4000; ++i) {
        SENVARA_LOG_INFO(abiLogModule, "abi line " << i);
    }
    for (int i = 0; i < 3; ++i) {
        SENVARA_LOG_INFO(clientLogModule, "client line " << i);
    }
}

// Two threads log first at the same moment, each in a module of its own.
void firstLogOnTwoThreads() {
    std::atomic<int> waiting{2};
    auto logAs = [&waiting](const wchar_t* module, const char* name) {
        --waiting;
        while (waiting.load() > 0) {
        }
        for (int i = 0; i < 200; ++i) {
            SENVARA_LOG_INFO(module, name << " line " << i);
        }
    };
    std::thread abi(logAs, abiLogModule, "abi");
    std::thread client(logAs, clientLogModule, "client");
    abi.join();
    client.join();
}

void shutdownThenLog() {
    SENVARA_LOG_INFO(abiLogModule, "before shutdown");
    shutdownSharedLog();
    SENVARA_LOG_ERROR(abiLogModule, "after shutdown");
    try {
        SharedLog::getLogger(abiLogModule, logFileName);
        std::cout << "no exception";
    } catch (const std::logic_error& e) {
        std::cout << e.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::function<void()>> scenarios = {{"levels", eachLevel},
                                                                    {"fixed-level", levelFixedAtFirstUse},
                                                                    {"text", text},
                                                                    {"rollover", rollover},
                                                                    {"exit", exitWithoutShutdown},
                                                                    {"threads", firstLogOnTwoThreads},
                                                                    {"shutdown", shutdownThenLog}};
    if (argc != 3 || scenarios.count(argv[2]) == 0) {
        std::cerr << "usage: senvara_log_probe DATA-FOLDER SCENARIO\n";
        return 2;
    }
    // Both folders, so that the file lands in the same place for the superuser and anyone else.
    Qelt::Utils::Platform::overrideKnownFolders(argv[1], argv[1]);
    scenarios.at(argv[2])();
    return 0;
}
