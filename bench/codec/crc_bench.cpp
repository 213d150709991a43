/*
 * Times the library's CRC functions over one fixed 1 MiB buffer: CRC-32 against zlib, CRC-64
 * against liblzma, and the other CRCs against a table-driven byte-at-a-time loop defined here.
 * Every case goes through run, which reports bytes per second. The ratio reporter then pairs each
 * "/ours" row with the other row of the same CRC.
 */
#include "bench/codec/ratio_reporter.h"
#include "kest/codec/crc.h"

#include <lzma.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::int64_t size = 1 << 20;

const std::vector<std::uint8_t>& buffer() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> b(size);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Scrambled content that is identical on every run.
            b[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        }
        return b;
    }();
    return data;
}

// Calls f on the whole buffer once per iteration, passing the length as uint32, which 1 MiB fits.
template <typename F>
void run(benchmark::State& state, F f) {
    const auto& data = buffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(data.data(), static_cast<std::uint32_t>(data.size())));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The byte-at-a-time definition, for the CRCs without an outside implementation.
template <typename Reg>
Reg bytewise(Reg poly, const std::uint8_t* p, std::uint32_t n) {
    static Reg table[256];
    static bool ready = false;
    if (!ready) {
        for (unsigned i = 0; i < 256; ++i) {
            // Reflected form: each of the 8 steps shifts right and XORs in poly when the bit
            // shifted out is 1, so poly is given in bit-reversed order.
            Reg r = static_cast<Reg>(i);
            for (int k = 0; k < 8; ++k) {
                r = static_cast<Reg>((r & 1) ? (r >> 1) ^ poly : r >> 1);
            }
            table[i] = r;
        }
        ready = true;
    }
    // Starts from all ones and is inverted at the end; each byte indexes the table with the
    // register's low 8 bits XOR the input byte.
    Reg reg = static_cast<Reg>(~Reg{0});
    for (std::uint32_t i = 0; i < n; ++i) {
        reg = static_cast<Reg>((reg >> 8) ^ table[(reg ^ p[i]) & 0xFF]);
    }
    return static_cast<Reg>(~reg);
}

// Registers two benchmarks for one CRC: NAME/ours calls kest::NAME_value, and NAME/bytewise calls
// the loop above with REG and POLY.
#define KEST_CRC_BENCH(NAME, REG, POLY)                                                            \
    BENCHMARK_CAPTURE(run, NAME##_ours, kest::NAME##_value)->Name(#NAME "/ours");                  \
    BENCHMARK_CAPTURE(run, NAME##_bytewise, [](const std::uint8_t* p, std::uint32_t n) {           \
        return bytewise<REG>(POLY, p, n);                                                          \
    })->Name(#NAME "/bytewise");

KEST_CRC_BENCH(crc16, std::uint16_t, 0xA001)
KEST_CRC_BENCH(crc16c, std::uint16_t, 0x8408)
KEST_CRC_BENCH(crc16d, std::uint16_t, 0x91A0)
KEST_CRC_BENCH(crc32c, std::uint32_t, 0x82F63B78)
KEST_CRC_BENCH(crc32k, std::uint32_t, 0xEB31D82E)

BENCHMARK_CAPTURE(run, crc32_ours, kest::crc32_value)->Name("crc32/ours");
// zlib's crc32, started from 0 as its initial value.
BENCHMARK_CAPTURE(run, crc32_zlib, [](const std::uint8_t* p, std::uint32_t n) {
    return crc32(0, p, n);
})->Name("crc32/zlib");
BENCHMARK_CAPTURE(run, crc64_ours, kest::crc64_value)->Name("crc64/ours");
// liblzma's CRC-64, with 0 as the starting CRC.
BENCHMARK_CAPTURE(run, crc64_lzma, [](const std::uint8_t* p, std::uint32_t n) {
    return lzma_crc64(p, n, 0);
})->Name("crc64/liblzma");

} // namespace

KEST_BENCH_MAIN()
