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
        for (const std::string& name : order_) {
            const auto ours = name.find("/ours");
            if (ours == std::string::npos) {
                continue;
            }
            for (const auto& [other, value] : throughput_) {
                if (other != name && other.compare(0, ours + 1, name, 0, ours + 1) == 0 &&
                    other.substr(other.find('/', ours + 1)) ==
                        name.substr(name.find('/', ours + 1))) {
                    const double mine = throughput_[name];
                    std::printf("%-44s %12.0f %12.0f %7.2f\n",
                                (name + " vs " +
                                 other.substr(ours + 1, other.find('/', ours + 1) - ours - 1))
                                    .c_str(),
                                mine / 1e6, value / 1e6, mine / value);
                }
            }
        }
    }

private:
    std::map<std::string, double> throughput_;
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
