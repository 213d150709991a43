/*
 * Checks the kest CRC family against each CRC's bit-by-bit definition, fixed check values, and the
 * zlib and liblzma implementations. Each CRC is reached through a crc_ops row whose function
 * pointers wrap the kest functions into one 64-bit signature, so every test loops over all_crcs
 * the same way. The tests cover the one-shot value, streaming start/update/finish, byte digests
 * and the init/update/final/release sequence, at start offsets 0 to 7 and with random splits of
 * the input.
 */
#include "kest/codec/crc.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <lzma.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

// One CRC's operations, and its definition bit by bit (independent of the tables).
struct crc_ops {
    const char* name;
    unsigned width;
    // Reflected form: bitwise shifts the register right and xors this in whenever the bit shifted
    // out is 1.
    std::uint64_t poly; // reflected
    // The CRC of the nine ASCII digits "123456789", which CheckValuesAndEmptyInput compares
    // against.
    std::uint64_t check;
    std::uint64_t (*value)(const void*, std::uint32_t);
    std::uint64_t (*start)();
    std::uint64_t (*update)(std::uint64_t, const void*, std::uint32_t);
    std::uint64_t (*finish)(std::uint64_t);
    void (*digest)(std::uint8_t*, const void*, std::uint32_t);
    // Runs init, update, final and release on one buffer, writes the digest bytes to its last
    // argument and returns the register left after update.
    std::uint64_t (*init_final)(const void*, std::uint32_t, std::uint8_t*);

    // Width 64 is special-cased because shifting 1ull by 64 is undefined; for width 16 the mask is
    // (1 << 16) - 1 = 0xFFFF.
    std::uint64_t mask() const { return width == 64 ? ~0ull : (1ull << width) - 1; }
    // Reference CRC with no tables: the register starts all ones, each byte is xored into its low
    // bits and shifted out least significant bit first, and the result is inverted. With n of 0 it
    // returns mask ^ mask = 0.
    std::uint64_t bitwise(const void* data, std::size_t n) const {
        std::uint64_t reg = mask();
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            reg ^= p[i];
            for (int b = 0; b < 8; ++b) {
                reg = (reg & 1) ? (reg >> 1) ^ poly : reg >> 1;
            }
        }
        return reg ^ mask();
    }
};

// Builds a crc_ops from kest::NAME_* functions. The lambdas widen each CRC's register to uint64_t
// and cast it back to the type start returns, so 16- and 32-bit registers pass through the shared
// 64-bit pointer signatures unchanged.
#define KEST_CRC_OPS(NAME, WIDTH, POLY, CHECK)                                                     \
    crc_ops {                                                                                      \
#NAME, WIDTH, POLY, CHECK,                                                                \
            [](const void* d, std::uint32_t n) -> std::uint64_t { return kest::NAME##_value(d, n); }, \
            []() -> std::uint64_t { return kest::NAME##_start(); },                                \
            [](std::uint64_t r, const void* d, std::uint32_t n) -> std::uint64_t {                  \
                using reg = decltype(kest::NAME##_start());                                       \
                return kest::NAME##_update(static_cast<reg>(r), d, n);                              \
            },                                                                                    \
            [](std::uint64_t r) -> std::uint64_t {                                                \
                using reg = decltype(kest::NAME##_start());                                       \
                return kest::NAME##_finish(static_cast<reg>(r));                                    \
            },                                                                                    \
            [](std::uint8_t* out, const void* d, std::uint32_t n) { kest::NAME##_digest(out, d, n); }, \
            [](const void* d, std::uint32_t n, std::uint8_t* out) -> std::uint64_t {              \
                decltype(kest::NAME##_start()) state;                                             \
                kest::NAME##_init(&state);                                                        \
                state = kest::NAME##_update(state, d, n);                                         \
                kest::NAME##_final(out, &state);                                                  \
                kest::NAME##_release();                                                           \
                return state;                                                                     \
            },        \
    }

// One row per CRC: name, width in bits, reflected polynomial and check value.
const crc_ops all_crcs[] = {
    KEST_CRC_OPS(crc16, 16, 0xA001, 0xB4C8),
    KEST_CRC_OPS(crc16c, 16, 0x8408, 0x906E),
    KEST_CRC_OPS(crc16d, 16, 0x91A0, 0xAEFC),
    KEST_CRC_OPS(crc32, 32, 0xEDB88320, 0xCBF43926),
    KEST_CRC_OPS(crc32c, 32, 0x82F63B78, 0xE3069283),
    KEST_CRC_OPS(crc32k, 32, 0xEB31D82E, 0x2D3DD0AE),
    KEST_CRC_OPS(crc64, 64, 0xC96C5795D7870F42, 0x995DC9BBDF1939FA),
};

// Most significant byte first, width / 8 bytes: 0xCBF43926 at width 32 gives CB F4 39 26, the same
// bytes the literal crc32 digest check spells out.
std::vector<std::uint8_t> expected_digest(std::uint64_t value, unsigned width) {
    std::vector<std::uint8_t> out;
    for (int shift = static_cast<int>(width) - 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return out;
}

TEST(Crc, CheckValuesAndEmptyInput) {
    const char digits[] = "123456789";
    for (const crc_ops& crc : all_crcs) {
        SCOPED_TRACE(crc.name);
        EXPECT_EQ(crc.value(digits, 9), crc.check);
        EXPECT_EQ(crc.bitwise(digits, 9), crc.check);
        // Eight bytes hold the widest digest; only width / 8 of them are compared.
        std::uint8_t out[8];
        crc.digest(out, digits, 9);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + crc.width / 8),
                  expected_digest(crc.check, crc.width));
        std::uint8_t again[8];
        // The returned register has not been through the final inversion, so xoring it with the
        // mask must give the check value, and init_final's digest bytes must equal digest's.
        EXPECT_EQ(crc.init_final(digits, 9, again) ^ crc.mask(), crc.check);
        EXPECT_EQ(std::memcmp(out, again, crc.width / 8), 0);
        // Empty input: the all-ones start xored with the mask gives 0, so value, finish(start())
        // and the digest bytes must all be zero.
        EXPECT_EQ(crc.value(nullptr, 0), 0u);
        EXPECT_EQ(crc.finish(crc.start()), 0u);
        crc.digest(out, "", 0);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + crc.width / 8),
                  std::vector<std::uint8_t>(crc.width / 8, 0));
    }
    // Literal bytes pin the crc32 byte order without going through expected_digest.
    const unsigned char crc32_digest[] = {0xCB, 0xF4, 0x39, 0x26};
    std::uint8_t out[4];
    kest::crc32_digest(out, digits, 9);
    EXPECT_EQ(std::memcmp(out, crc32_digest, 4), 0);
}

// Sliced steps must agree with the bitwise definition at every alignment, length and split.
TEST(Crc, SlicingMatchesBitwiseAtEveryAlignmentAndSplit) {
    // A fixed seed keeps the data and the split points the same on every run; 600 bytes leave room
    // for offset 7 plus 590 bytes.
    std::mt19937 rng(1);
    std::vector<std::uint8_t> buffer(600);
    for (auto& b : buffer) {
        b = static_cast<std::uint8_t>(rng());
    }
    for (const crc_ops& crc : all_crcs) {
        SCOPED_TRACE(crc.name);
        // Offsets 0 to 7 start the data at each position relative to an 8-byte boundary, and the
        // lengths sit around multiples of 4, 8, 16 and 32 so the head, body and tail paths of the
        // sliced loops all run.
        for (std::size_t offset = 0; offset < 8; ++offset) {
            const std::uint8_t* data = buffer.data() + offset;
            for (std::uint32_t n : {0u,  1u,  2u,  3u,  4u,  5u,  7u,  8u,   9u,   15u, 16u,
                                    17u, 19u, 31u, 32u, 33u, 35u, 64u, 100u, 257u, 590u}) {
                ASSERT_EQ(crc.value(data, n), crc.bitwise(data, n)) << offset << " " << n;
            }
            // Reference for the split rounds: each round cuts the same 590 bytes into random
            // pieces of 0 to 39 bytes, zero-length pieces included, and std::min stops the last
            // piece at the end.
            const std::uint64_t whole = crc.bitwise(data, 590);
            for (int round = 0; round < 20; ++round) {
                std::uint64_t reg = crc.start();
                std::uint32_t at = 0;
                while (at < 590) {
                    const std::uint32_t piece =
                        std::min<std::uint32_t>(590 - at, static_cast<std::uint32_t>(rng() % 40));
                    reg = crc.update(reg, data + at, piece);
                    at += piece;
                }
                ASSERT_EQ(crc.finish(reg), whole);
            }
        }
    }
}

TEST(Crc, AgreesWithZlibAndLiblzma) {
    std::mt19937 rng(3);
    std::vector<std::uint8_t> data(1 << 16);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    // Each length takes the last n bytes of the buffer; zlib's crc32 with 0 and lzma_crc64 with 0
    // start a fresh message, matching kest's one-shot value.
    for (std::uint32_t n : {1u, 13u, 4096u, 65535u, 65536u}) {
        const std::uint8_t* p = data.data() + (data.size() - n);
        EXPECT_EQ(kest::crc32_value(p, n), crc32(0, p, n));
        EXPECT_EQ(kest::crc64_value(p, n), lzma_crc64(p, n, 0));
    }
}

} // namespace
