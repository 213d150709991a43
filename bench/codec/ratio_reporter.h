/*
 * Extends Google Benchmark's console reporter. ReportRuns prints rows as usual and records each
 * run's bytes_per_second counter. Finalize then prints a table that compares every "ours" run with
 * each run sharing its subject and trailing part under another implementation name.
 * KEST_BENCH_MAIN installs this reporter as a benchmark binary's main.
 */
#pragma once
// Console reporter that also prints, for every "<case>/ours..." benchmark, its throughput
// relative to the matching "<case>/<anchor>..." one.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kest::bench {

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Runs without a bytes_per_second counter are not recorded, so they never appear in
            // the table.
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) {
                throughput_[run.benchmark_name()] = it->second.value;
                order_.push_back(run.benchmark_name());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %7s\n", "ours vs anchor", "ours MB/s", "anchor MB/s",
                    "ratio");
        // Goes through names in report order; each ours row is matched against every anchor, so
        // two anchors give two rows and none gives no row.
        for (const std::string& name : order_) {
            const parts mine = split(name);
            if (mine.impl != "ours") {
                continue;
            }
            for (const std::string& other : order_) {
                const parts anchor = split(other);
                if (anchor.impl == "ours" || anchor.subject != mine.subject ||
                    anchor.rest != mine.rest) {
                    continue;
                }
                const double ours = throughput_[name];
                const double theirs = throughput_[other];
                // Throughput is printed in MB/s (10^6 bytes per second). A ratio above 1 means
                // ours is faster; for example, 1200 against 800 gives 1.50.
                std::printf("%-44s %12.0f %12.0f %7.2f\n",
                            (mine.subject + mine.rest + " vs " + anchor.impl).c_str(), ours / 1e6,
                            theirs / 1e6, ours / theirs);
            }
        }
    }

private:
    // "subject/impl/rest..." as three parts; rest keeps its leading "/".
    struct parts {
        std::string subject, impl, rest;
    };
    // "md5/ours/1048576" splits into "md5", "ours" and "/1048576"; "crc32/zlib" into "crc32",
    // "zlib" and ""; a name without "/" is all subject, with empty impl and rest.
    static parts split(const std::string& name) {
        const auto first = name.find('/');
        if (first == std::string::npos) {
            return {name, "", ""};
        }
        const auto second = name.find('/', first + 1);
        const auto impl_end = second == std::string::npos ? name.size() : second;
        return {name.substr(0, first), name.substr(first + 1, impl_end - first - 1),
                name.substr(impl_end)};
    }

    // Last throughput seen for each full benchmark name.
    std::map<std::string, double> throughput_;
    // Names in the order they were reported, which sets the order of the table rows.
    std::vector<std::string> order_;
};

} // namespace kest::bench

#define KEST_BENCH_MAIN()                                                                          \
    int main(int argc, char** argv) {                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        kest::bench::ratio_reporter reporter;                                                      \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                              \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
