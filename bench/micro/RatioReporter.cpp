/*
 * Passes every run on to the console report while recording the real time per iteration of the
 * runs it keeps, in nanoseconds and keyed by full name. Finalize pairs each recorded "/library"
 * name with the same name ending in "/bare", prints both times and their ratio, and then runs the
 * console reporter's own finalization.
 */
#include "bench/micro/RatioReporter.h"

#include <cstdio>
#include <ostream>

namespace Qelt::Senvara::Bench {
namespace {

constexpr const char* libraryTag = "/library";
constexpr const char* bareTag = "/bare";

// Converts to nanoseconds; for example, 2.5 in microseconds becomes 2500. Nanosecond values pass
// through unchanged.
double toNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kSecond:
            return value * 1e9;
        case benchmark::kMillisecond:
            return value * 1e6;
        case benchmark::kMicrosecond:
            return value * 1e3;
        case benchmark::kNanosecond:
            break;
    }
    return value;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Kept are single runs and median aggregates. Runs that errored and other aggregates such
        // as the mean or standard deviation are skipped.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) {
            continue;
        }
        const std::string name = run.run_name.str();
        if (nanoseconds_.count(name) == 0) {
            order_.push_back(name);
        }
        // A repeated case reports its repetitions first and its median last, which then stands.
        nanoseconds_[name] = toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    out << "\nlibrary / bare (real time per iteration; medians when repeated)\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-44s %14s %14s %8s\n", "case", "library ns", "bare ns", "ratio");
    out << line;
    for (const std::string& name : order_) {
        // Only the first "/library" in a name is replaced. For example,
        // "Outbound/HeartRate/library" pairs with "Outbound/HeartRate/bare" and is labelled
        // "Outbound/HeartRate".
        const std::size_t tag = name.find(libraryTag);
        if (tag == std::string::npos) {
            continue;
        }
        std::string bareName = name;
        bareName.replace(tag, std::char_traits<char>::length(libraryTag), bareTag);
        const auto bare = nanoseconds_.find(bareName);
        // Cases with no bare counterpart, or with a bare time of zero or less, are left out of the
        // table, so the ratio never divides by zero.
        if (bare == nanoseconds_.end() || bare->second <= 0) {
            continue;
        }
        const double library = nanoseconds_.at(name);
        std::string label = name;
        label.erase(tag, std::char_traits<char>::length(libraryTag));
        std::snprintf(line, sizeof line, "%-44s %14.1f %14.1f %8.2f\n", label.c_str(), library, bare->second,
                      library / bare->second);
        out << line;
    }
    ConsoleReporter::Finalize();
}

}  // namespace Qelt::Senvara::Bench
