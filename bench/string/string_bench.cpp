// parse_int against strtoull and std::from_chars; concat against std::ostringstream and snprintf
// for a typical error message. Items per second, higher is better.

#include "kest/string/parse_int.h"
#include "kest/string/string.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decimal texts of 1 to 20 digits, the kind of sizes, positions and IDs the program reads.
const std::vector<std::string>& numbers() {
    static const std::vector<std::string> texts = [] {
        std::mt19937_64 random(7);
        std::vector<std::string> result;
        for (int i = 0; i < 1024; ++i) {
            const int digits = 1 + i % 20;
            unsigned long long value = random();
            std::string text = std::to_string(value);
            result.push_back(text.substr(0, static_cast<std::size_t>(digits)));
        }
        return result;
    }();
    return texts;
}

void parse_int_ours(benchmark::State& state) {
    const auto& texts = numbers();
    for (auto _ : state) {
        unsigned long long sum = 0;
        for (const auto& text : texts) {
            sum += kest::parse_int<unsigned long long>(text.c_str(), nullptr, 10);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void parse_int_strtoull(benchmark::State& state) {
    const auto& texts = numbers();
    for (auto _ : state) {
        unsigned long long sum = 0;
        for (const auto& text : texts) {
            sum += std::strtoull(text.c_str(), nullptr, 10);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void parse_int_from_chars(benchmark::State& state) {
    const auto& texts = numbers();
    for (auto _ : state) {
        unsigned long long sum = 0;
        for (const auto& text : texts) {
            unsigned long long value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

const std::string body = R"({"error": "invalid_grant", "error_description": "Bad Request"})";

void concat_ours(benchmark::State& state) {
    int status = 400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(status);
        kest::string text = kest::string::concat("Login failed, ", status, ": ", body);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void concat_ostringstream(benchmark::State& state) {
    int status = 400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(status);
        std::ostringstream out;
        out << "Login failed, " << status << ": " << body;
        std::string text = out.str();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void concat_snprintf(benchmark::State& state) {
    int status = 400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(status);
        const int length = std::snprintf(nullptr, 0, "Login failed, %d: %s", status, body.c_str());
        std::string text(static_cast<std::size_t>(length), '\0');
        std::snprintf(text.data(), text.size() + 1, "Login failed, %d: %s", status, body.c_str());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(parse_int_strtoull)->Name("parse_int/strtoull");
BENCHMARK(parse_int_from_chars)->Name("parse_int/from_chars");
BENCHMARK(parse_int_ours)->Name("parse_int/ours");
BENCHMARK(concat_ostringstream)->Name("concat/ostringstream");
BENCHMARK(concat_snprintf)->Name("concat/snprintf");
BENCHMARK(concat_ours)->Name("concat/ours");

BENCHMARK_MAIN();
