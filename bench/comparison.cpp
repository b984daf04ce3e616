// The program around a set of comparisons. It prints a row for each, and appends the same to the file
// that its argument names.
#include "bench/comparison.h"

#include "tests/support/folders.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>

namespace {

constexpr int tries = 3;

struct Row {
    std::string name;
    double target;
    bench::Timed ours, yardstick;
    std::function<int64_t()> peak;
};

// Comparisons at namespace scope in other source files register before `main` runs, in no fixed
// order between files, so the list is built on first use.
std::vector<Row>& rows() {
    static std::vector<Row> all;
    return all;
}

/// Keeps the best time of each benchmark, in milliseconds.
struct BestTimes : benchmark::BenchmarkReporter {
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                // Spoils the whole row: `measure` then drops its times, including the one recorded
                // below for this run.
                failed = true;
            }
            // The huge start value goes in only for a new name, and the first time replaces it:
            // 12.1, 11.8 and 12.4 ms leave 11.8.
            double& time = best.try_emplace(run.run_name.function_name, 1e300).first->second;
            time = std::min(time, run.GetAdjustedRealTime());
        }
    }
    std::map<std::string, double> best;
    bool failed = false;
};

/// Beside the row, when it has a peak.
std::string measurePeak(const Row& row) {
    if (!row.peak) return "";
    constexpr double megabyte = 1 << 20;
    return "  peak " + std::to_string(std::lround(static_cast<double>(row.peak()) / megabyte)) + " MB";
}

bool measure(const Row& row, std::ostream& table) {
    const std::string peak = measurePeak(row);
    // Each row registers under the same two names, so the previous row's functions must go first
    // or they would run again.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("ours", row.ours)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("yardstick", row.yardstick)->UseRealTime()->Unit(benchmark::kMillisecond);
    BestTimes times;
    // The pattern is given here because the command line's filter selects rows in `main`; used
    // again, it would be matched against "ours" and "yardstick".
    for (int i = 0; i < tries; ++i) benchmark::RunSpecifiedBenchmarks(&times, ".");
    if (times.failed) return false;

    const double ours = times.best["ours"];
    const double yardstick = times.best["yardstick"];
    const double ratio = ours / yardstick;
    std::printf("%-32s %12.4f %12.4f %8.3f %8.2f%s%s\n", row.name.c_str(), ours, yardstick, ratio, row.target,
                ratio <= row.target ? "" : "  missed", peak.c_str());
    std::fflush(stdout);
    table << row.name << '\t' << ours << '\t' << yardstick << '\t' << ratio << '\n';
    // A missed target still counts as success: it is marked in the printed row and leaves the exit
    // status alone.
    return true;
}

} // namespace

bench::Comparison::Comparison(const char* name, double target, Timed ours, Timed yardstick,
                              std::function<int64_t()> peak) {
    rows().push_back({name, target, std::move(ours), std::move(yardstick), std::move(peak)});
}

int64_t bench::peakMemoryOf(const std::function<void()>& work) {
    constexpr int succeeded = 0, threw = 1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("no child process could be started");
    // The child leaves without the destructors of this process's statics, such as its scratch folder.
    if (child == 0) {
        // An exception must not leave this block, or the child would unwind into the callers it
        // copied from the parent and carry on as a second run of the program.
        try {
            work();
        } catch (...) {
            _exit(threw);
        }
        _exit(succeeded);
    }
    int status = 0;
    rusage usage{};
    const bool ended = wait4(child, &status, 0, &usage) == child;
    // A child killed by a signal has no exit status, so `WIFEXITED` is asked first.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != succeeded)
        throw std::runtime_error("the measured child process failed");
    constexpr int64_t bytesPerUnit = 1024; // ru_maxrss counts kilobytes on Linux.
    return int64_t{usage.ru_maxrss} * bytesPerUnit;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    test::useScratchAsSystemDrive();
    // `Initialize` has removed the flags it knows, so `argv[1]` is now the file name. Without one
    // the stream stays closed, and what `measure` writes to it goes nowhere.
    std::ofstream table;
    if (argc > 1) table.open(argv[1], std::ios::app);

    const std::regex wanted(benchmark::GetBenchmarkFilter());
    bool ok = true;
    // `measure` stands before `ok` in the condition so that the remaining rows still run after a
    // failure.
    for (const Row& row : rows())
        if (std::regex_search(row.name, wanted)) ok = measure(row, table) && ok;
    return ok ? 0 : 1;
}
