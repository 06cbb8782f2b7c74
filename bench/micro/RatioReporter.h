#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace Qelt::Senvara::Bench {

// The console report, followed by a table that sets each ".../library" case beside its ".../bare"
// counterpart: the time per iteration of both (the median when the run was repeated) and their ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> nanoseconds_;  // by the run's full name
    std::vector<std::string> order_;             // names in the order first reported
};

}  // namespace Qelt::Senvara::Bench
