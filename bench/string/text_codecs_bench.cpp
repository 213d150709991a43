// URL coding against libcurl and string base64 against OpenSSL.
#include "bench/codec/ratio_reporter.h"
#include "kest/string/string.h"

#include <curl/curl.h>
#include <memory>
#include <openssl/evp.h>
#include <random>
#include <string>

namespace {

// Text like a query value: mostly letters and digits, some spaces,
// punctuation and UTF-8 bytes.
std::string make_text(std::size_t n) {
    std::mt19937 rng(42);
    const std::string plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
    const std::string other = " /?&=+:;,\"'<>#%\xC3\xA9\xE2\x82\xAC";
    std::string s;
    s.reserve(n);
    while (s.size() < n)
        s.push_back(rng() % 10 < 7 ? plain[rng() % plain.size()] : other[rng() % other.size()]);
    return s;
}

struct curl_handle {
    std::unique_ptr<CURL, void (*)(CURL*)> handle{curl_easy_init(), curl_easy_cleanup};
};

void url_encode_ours(benchmark::State& state) {
    const kest::string text(make_text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.url_encode());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void url_encode_curl(benchmark::State& state) {
    const std::string text = make_text(static_cast<std::size_t>(state.range(0)));
    curl_handle curl;
    for (auto _ : state) {
        char* out = curl_easy_escape(curl.handle.get(), text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(out);
        curl_free(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void url_decode_ours(benchmark::State& state) {
    const kest::string text =
        kest::string(make_text(static_cast<std::size_t>(state.range(0)))).url_encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.url_decode());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void url_decode_curl(benchmark::State& state) {
    const std::string text =
        kest::string(make_text(static_cast<std::size_t>(state.range(0)))).url_encode();
    curl_handle curl;
    for (auto _ : state) {
        int length = 0;
        char* out = curl_easy_unescape(curl.handle.get(), text.data(),
                                       static_cast<int>(text.size()), &length);
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(length);
        curl_free(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void base64_ours(benchmark::State& state) {
    const kest::string bytes(make_text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes.base64_encode(0, true));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void base64_openssl(benchmark::State& state) {
    const std::string bytes = make_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out(4 * ((bytes.size() + 2) / 3), '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(url_encode_ours)->Name("url_encode/ours")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(url_encode_curl)->Name("url_encode/curl")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(url_decode_ours)->Name("url_decode/ours")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(url_decode_curl)->Name("url_decode/curl")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(base64_ours)->Name("base64_encode/ours")->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(base64_openssl)->Name("base64_encode/openssl")->Arg(1 << 10)->Arg(1 << 20);

} // namespace

KEST_BENCH_MAIN()
