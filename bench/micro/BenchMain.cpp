// Runs the micro-benchmarks with the ratio table at the end. The log file goes to a temporary data
// folder, removed at the end, and the log level is the default (INFO) whatever the environment says.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "bench/micro/RatioReporter.h"
#include "support/platform/KnownFolders.h"

namespace {

std::filesystem::path makeDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "senvara-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot create a temporary folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dataFolder = makeDataFolder();
    Qelt::Utils::Platform::overrideKnownFolders(dataFolder.string(), dataFolder.string());
    setenv("SENVARA_LOG_LEVEL", "2", 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Qelt::Senvara::Bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
    return 0;
}
