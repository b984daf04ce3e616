// The program around a set of comparisons. It prints a row for each, and appends the same to the file
// that its argument names.
#include "bench/comparison.h"

#include "tests/support/folders.h"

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
};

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
                failed = true;
            }
            double& time = best.try_emplace(run.run_name.function_name, 1e300).first->second;
            time = std::min(time, run.GetAdjustedRealTime());
        }
    }
    std::map<std::string, double> best;
    bool failed = false;
};

bool measure(const Row& row, std::ostream& table) {
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("ours", row.ours)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("yardstick", row.yardstick)->UseRealTime()->Unit(benchmark::kMillisecond);
    BestTimes times;
    for (int i = 0; i < tries; ++i) benchmark::RunSpecifiedBenchmarks(&times, ".");
    if (times.failed) return false;

    const double ours = times.best["ours"];
    const double yardstick = times.best["yardstick"];
    const double ratio = ours / yardstick;
    std::printf("%-32s %12.4f %12.4f %8.3f %8.2f%s\n", row.name.c_str(), ours, yardstick, ratio, row.target,
                ratio <= row.target ? "" : "  missed");
    std::fflush(stdout);
    table << row.name << '\t' << ours << '\t' << yardstick << '\t' << ratio << '\n';
    return true;
}

} // namespace

bench::Comparison::Comparison(const char* name, double target, Timed ours, Timed yardstick) {
    rows().push_back({name, target, std::move(ours), std::move(yardstick)});
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    test::useScratchAsSystemDrive();
    std::ofstream table;
    if (argc > 1) table.open(argv[1], std::ios::app);

    const std::regex wanted(benchmark::GetBenchmarkFilter());
    bool ok = true;
    for (const Row& row : rows())
        if (std::regex_search(row.name, wanted)) ok = measure(row, table) && ok;
    return ok ? 0 : 1;
}
