/*
 * Times MD5 on 1 MiB and 256 MiB buffers three ways: the library's global-instance init, update
 * and final; its one-shot md5_digest; and OpenSSL's EVP interface. The OpenSSL case is registered
 * twice, so each variant of ours has an "/openssl" row with the same subject and size for the
 * ratio reporter.
 */
#include "bench/codec/ratio_reporter.h"
#include "kest/codec/md5.h"

#include <openssl/evp.h>
#include <vector>

namespace {

// Fill pattern i*131+7 truncated to a byte, fixed between runs.
std::vector<std::uint8_t> make_buffer(std::size_t n) {
    std::vector<std::uint8_t> buffer(n);
    for (std::size_t i = 0; i < n; ++i) {
        buffer[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    return buffer;
}

void md5_ours(benchmark::State& state) {
    // The buffer is built before timing; each iteration does a full init, update and final.
    const auto buffer = make_buffer(static_cast<std::size_t>(state.range(0)));
    std::uint8_t digest[16];
    for (auto _ : state) {
        kest::md5_global_init();
        // The length goes in as uint32, which 256 MiB fits.
        kest::md5_global_update(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        kest::md5_global_final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void md5_context_ours(benchmark::State& state) {
    const auto buffer = make_buffer(static_cast<std::size_t>(state.range(0)));
    std::uint8_t digest[16];
    for (auto _ : state) {
        kest::md5_digest(digest, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void md5_openssl(benchmark::State& state) {
    const auto buffer = make_buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    // One context serves all iterations, and EVP_DigestInit_ex resets it each time, so only
    // hashing is timed; the context is freed after the loop.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        unsigned length = 0;
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        EVP_DigestUpdate(context, buffer.data(), buffer.size());
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The global instance is what the program's file digest uses.
BENCHMARK(md5_openssl)
    ->Name("md5/openssl")
    ->Arg(1 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(md5_ours)->Name("md5/ours")->Arg(1 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(md5_context_ours)
    ->Name("md5_context/ours")
    ->Arg(1 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(md5_openssl)
    ->Name("md5_context/openssl")
    ->Arg(1 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

KEST_BENCH_MAIN()
