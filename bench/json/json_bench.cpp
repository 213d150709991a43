// JSON parse and write throughput against nlohmann::json and RapidJSON on
// corpora shaped like API replies, number arrays and long strings.
#include "kest/json/json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <random>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace {

std::string api_replies() {
    std::mt19937 rng(1);
    std::string text = "{\"kind\":\"youtube#videoListResponse\",\"items\":[";
    for (int i = 0; i < 400; ++i) {
        if (i)
            text += ',';
        // Random values vary the etag, channel id, counts and duration, so number and string
        // lengths differ from item to item.
        text +=
            "{\"kind\":\"youtube#video\",\"etag\":\"x" + std::to_string(rng()) + "\",\"id\":\"vid" +
            std::to_string(i) +
            "\",\"snippet\":{\"publishedAt\":\"2024-05-01T12:00:00Z\",\"channelId\":\"UC" +
            std::to_string(rng()) +
            "\",\"title\":\"A title with \\\"quotes\\\" and \\u00e9\",\"description\":\"Line one\\n"
            "Line two with some more words in it\",\"tags\":[\"alpha\",\"beta\",\"gamma\"],"
            "\"categoryId\":\"22\"},\"statistics\":{\"viewCount\":\"" +
            std::to_string(rng() % 100000) + "\",\"likeCount\":\"" + std::to_string(rng() % 1000) +
            "\"},\"status\":{\"privacyStatus\":\"private\",\"embeddable\":true,"
            "\"license\":\"youtube\",\"duration\":" +
            std::to_string(rng() % 10000) + "}}";
    }
    return text + "]}";
}

// 50,000 values: even positions are doubles, which std::to_string prints with six decimals, such
// as "-312.500000", and odd positions are integers below 1,000,000.
std::string number_array() {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::string text = "[";
    for (int i = 0; i < 50000; ++i) {
        if (i)
            text += ',';
        text += i % 2 ? std::to_string(static_cast<long long>(rng() % 1000000))
                      : std::to_string(real(rng));
    }
    return text + "]";
}

// 40 strings of 20,000 letters cycling a to z from a shifted start, each ending with an escaped
// newline and a quoted "tail", so string scanning dominates.
std::string long_strings() {
    std::string text = "[";
    for (int i = 0; i < 40; ++i) {
        if (i)
            text += ',';
        text += '"';
        for (int j = 0; j < 20000; ++j)
            text += static_cast<char>('a' + (i + j) % 26);
        text += "\\n\\\"tail\\\"\"";
    }
    return text + "]";
}

// All three corpora are built together on first call; which must be 0, 1 or 2, the values
// DenseRange(0, 2) gives.
const std::string& corpus(int which) {
    static const std::string corpora[] = {api_replies(), number_array(), long_strings()};
    return corpora[which];
}

const char* corpus_name(int which) {
    static const char* names[] = {"api", "numbers", "strings"};
    return names[which];
}

// Bytes count the input corpus for parsing and writing alike, so write throughput is measured
// against the source text, not the writer's output.
void set_bytes(benchmark::State& state, int which) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus(which).size()));
    state.SetLabel(corpus_name(which));
}

void parse_kest(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    // Copied into kest::string before the loop, so the conversion is not timed.
    const kest::string text(corpus(which));
    for (auto _ : state)
        benchmark::DoNotOptimize(kest::json_parse(text));
    set_bytes(state, which);
}

void parse_nlohmann(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(corpus(which)));
    set_bytes(state, which);
}

void parse_rapidjson(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new Document each iteration, so its allocation is timed, just as the other parsers
        // build a new result each time.
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(corpus(which).c_str());
        benchmark::DoNotOptimize(document);
    }
    set_bytes(state, which);
}

void write_kest(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    // Parsed once before timing; the loop measures only serialisation of the same value.
    const kest::json_value value = kest::json_parse(kest::string(corpus(which)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kest::json_to_string(value));
    set_bytes(state, which);
}

void write_nlohmann(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const nlohmann::json value = nlohmann::json::parse(corpus(which));
    for (auto _ : state)
        benchmark::DoNotOptimize(value.dump());
    set_bytes(state, which);
}

void write_rapidjson(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(corpus(which).c_str());
    for (auto _ : state) {
        // A fresh buffer and writer each iteration, so every pass writes the full text from empty.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    set_bytes(state, which);
}

} // namespace

// Each registration runs three times, with 0 for api, 1 for numbers and 2 for strings; set_bytes
// labels each row with that name.
BENCHMARK(parse_kest)->DenseRange(0, 2);
BENCHMARK(parse_nlohmann)->DenseRange(0, 2);
BENCHMARK(parse_rapidjson)->DenseRange(0, 2);
BENCHMARK(write_kest)->DenseRange(0, 2);
BENCHMARK(write_nlohmann)->DenseRange(0, 2);
BENCHMARK(write_rapidjson)->DenseRange(0, 2);

BENCHMARK_MAIN();
