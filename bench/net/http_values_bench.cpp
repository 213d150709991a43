// URL parsing and printing against libcurl's URL API, and the Cookie header
// of a jar as every request builds it.

#include "kest/net/http/cookies.h"
#include "kest/net/http/url.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& urls() {
    static const std::vector<std::string> list = {
        "https://www.googleapis.com/upload/youtube/v3/"
        "videos?uploadType=resumable&part=snippet,status",
        "https://oauth2.googleapis.com/token",
        "http://User:secret@Example.COM:8080/a/./b/../c/index.html?q=%41%20b&x=1#frag",
        "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s",
        "http://[2001:db8::1]:8443/path/to/resource?key=value",
    };
    return list;
}

std::int64_t total_bytes() {
    std::int64_t n = 0;
    for (const auto& u : urls())
        n += static_cast<std::int64_t>(u.size());
    return n;
}

void url_parse_print_ours(benchmark::State& state) {
    std::vector<kest::string> texts(urls().begin(), urls().end());
    for (auto _ : state) {
        for (const auto& text : texts) {
            const kest::net::http::url u(text);
            benchmark::DoNotOptimize(u.str());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}

void url_parse_print_curl(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& text : urls()) {
            CURLU* u = curl_url();
            curl_url_set(u, CURLUPART_URL, text.c_str(), 0);
            char* out = nullptr;
            curl_url_get(u, CURLUPART_URL, &out, 0);
            benchmark::DoNotOptimize(out);
            curl_free(out);
            curl_url_cleanup(u);
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}

void cookie_header_ours(benchmark::State& state) {
    kest::net::http::cookies jar;
    const kest::net::http::url target("https://www.example.com/app/page");
    for (int i = 0; i < state.range(0); ++i) {
        kest::net::http::cookie c;
        c.set_version(0);
        c.set_expires(0);
        c.set_secure(false);
        c.set_script_visible(true);
        c.set_domain(kest::istring(i % 2 == 0 ? ".example.com" : "other.org"));
        c.set_path(kest::string("/"));
        c.set_name(kest::istring(kest::string::concat("name", i)));
        c.set_value(kest::string("value"));
        jar.store(c);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(jar.header(target));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(url_parse_print_ours);
BENCHMARK(url_parse_print_curl);
BENCHMARK(cookie_header_ours)->Arg(10)->Arg(100);

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                rates_[run.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ours = rates_["url_parse_print_ours"];
        const double curl = rates_["url_parse_print_curl"];
        if (curl > 0)
            std::printf(
                "\nURL parse and print, ours vs libcurl CURLU: %.1f vs %.1f MB/s, ratio %.2f\n",
                ours / 1e6, curl / 1e6, ours / curl);
    }

private:
    std::map<std::string, double> rates_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
