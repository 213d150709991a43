/*
 * Times the library's base64 encoder and its plain, strict and lenient decoders against OpenSSL's
 * EVP_EncodeBlock and EVP_DecodeBlock on one fixed input. The binary buffer and its padded text
 * are built once and shared by all cases. Every case counts throughput in binary bytes, and the
 * ratio reporter pairs each "/ours" row with the "/openssl" row of the same subject.
 */
#include "bench/codec/ratio_reporter.h"
#include "kest/codec/base64.h"

#include <openssl/evp.h>
#include <string>
#include <vector>

namespace {

// 786,432 is a multiple of 3, so the padded text is exactly 786,432 / 3 * 4 = 1,048,576
// characters, with no "=" at the end.
constexpr std::size_t size = 3 << 18; // 768 KiB of bytes, 1 MiB of text

const std::vector<std::uint8_t>& bytes() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> b(size);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Scrambled bytes from a multiply and shift, identical on every run; the product is
            // taken in size_t and then truncated to one byte.
            b[i] = static_cast<std::uint8_t>(i * 2654435761u >> 11);
        }
        return b;
    }();
    return data;
}

// Built once, on first use, from bytes(), so the decoders read valid text and its encoding is
// never timed.
const std::string& text() {
    static const std::string t = [] {
        std::string s(kest::base64_encoded_length_padded(size), '\0');
        kest::base64_encode_into(bytes().data(), size, kest::BASE64_PAD, s.data());
        return s;
    }();
    return t;
}

// Throughput counts the bytes on the binary side for both directions.
void encode_ours(benchmark::State& state) {
    // Allocated before the loop and reused, so only encoding is timed.
    std::string out(text().size() + 1, '\0');
    for (auto _ : state) {
        kest::base64_encode_into(bytes().data(), size, kest::BASE64_PAD, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void encode_openssl(benchmark::State& state) {
    std::vector<unsigned char> out(text().size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(out.data(), bytes().data(), static_cast<int>(size)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void decode_openssl(benchmark::State& state) {
    std::vector<unsigned char> out(size + 3);
    const auto* in = reinterpret_cast<const unsigned char*>(text().data());
    for (auto _ : state) {
        // The whole text is decoded in one call, with its length passed as int.
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), in, static_cast<int>(text().size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void decode_ours(benchmark::State& state) {
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        kest::base64_decode_into(text().data(), text().size(), 0, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void decode_strict_ours(benchmark::State& state) {
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        const char* error = nullptr;
        kest::base64_decode_strict_into(text().data(), text().size(), kest::BASE64_PAD, out.data(),
                                        &error);
        benchmark::DoNotOptimize(error);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void decode_lenient_ours(benchmark::State& state) {
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        std::size_t length = 0;
        kest::base64_decode_lenient_into(text().data(), text().size(), 0, out.data(), &length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(encode_ours)->Name("base64_encode/ours");
BENCHMARK(encode_openssl)->Name("base64_encode/openssl");
BENCHMARK(decode_ours)->Name("base64_decode/ours");
BENCHMARK(decode_openssl)->Name("base64_decode/openssl");
BENCHMARK(decode_strict_ours)->Name("base64_decode_strict/ours");
// decode_openssl is registered under three names, so each of the three decoders of ours has an
// openssl row to pair with.
BENCHMARK(decode_openssl)->Name("base64_decode_strict/openssl");
BENCHMARK(decode_lenient_ours)->Name("base64_decode_lenient/ours");
BENCHMARK(decode_openssl)->Name("base64_decode_lenient/openssl");

} // namespace

KEST_BENCH_MAIN()
