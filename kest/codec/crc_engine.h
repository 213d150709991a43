/*
 * Builds sixteen 256-entry tables at compile time for one reflected polynomial and uses them to
 * fold bytes into a CRC register. It takes sixteen bytes at a time when the input is long enough
 * and one byte at a time otherwise. start, update and finish form the running CRC, value chains
 * them for one buffer, and store serialises the result. All members are static, so no instance
 * state exists.
 */
#pragma once
// Table-driven reflected CRC over a register of type Reg, sliced sixteen bytes at a time
// (two little-endian words per step, after aligning to eight bytes).
// Internal to the CRC family; the public interface is crc.h.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kest {

template <typename Reg, Reg Poly>
struct crc_engine {
    static constexpr std::size_t slices = 16;
    using table = std::array<Reg, 256>;

    // tables[0][i] is byte i pushed through eight reflected division steps. tables[k][i] advances
    // tables[k-1][i] by one more zero byte, so it is the effect of byte i followed by k zero
    // bytes.
    static constexpr std::array<table, slices> make_tables() {
        std::array<table, slices> t{};
        for (unsigned i = 0; i < 256; ++i) {
            Reg r = static_cast<Reg>(i);
            for (int bit = 0; bit < 8; ++bit) {
                r = static_cast<Reg>((r & 1) ? (r >> 1) ^ Poly : r >> 1);
            }
            t[0][i] = r;
        }
        for (std::size_t k = 1; k < slices; ++k) {
            for (unsigned i = 0; i < 256; ++i) {
                const Reg prev = t[k - 1][i];
                t[k][i] = static_cast<Reg>((prev >> 8) ^ t[0][prev & 0xFF]);
            }
        }
        return t;
    }

    static constexpr std::array<table, slices> tables = make_tables();

    // With start all ones and finish a complement, value over length 0 returns 0 for every
    // polynomial.
    static constexpr Reg start() { return static_cast<Reg>(~Reg{0}); }
    static constexpr Reg finish(Reg reg) { return static_cast<Reg>(~reg); }

    static Reg byte_step(Reg reg, std::uint8_t b) {
        return static_cast<Reg>((reg >> 8) ^ tables[0][(reg ^ b) & 0xFF]);
    }

    static Reg update(Reg reg, const void* data, std::uint32_t length) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        std::size_t n = length;
        // Inputs under 16 bytes skip alignment and go byte by byte, since no full block could
        // follow.
        if (n >= slices) {
            // At most seven single steps reach an 8-byte boundary, so n stays at least 9.
            while (reinterpret_cast<std::uintptr_t>(p) % 8 != 0) {
                reg = byte_step(reg, *p++);
                --n;
            }
            for (; n >= slices; n -= slices, p += slices) {
                std::uint64_t low, high;
                std::memcpy(&low, p, sizeof low);
                std::memcpy(&high, p + 8, sizeof high);
                if constexpr (std::endian::native == std::endian::big) {
                    low = __builtin_bswap64(low);
                    high = __builtin_bswap64(high);
                }
                // The register overlaps only the first sizeof(Reg) bytes of the block, so it is
                // folded into low alone. Block byte j then goes through tables[15 - j], because 15
                // - j bytes follow it.
                low ^= reg;
                reg = static_cast<Reg>(
                    tables[15][low & 0xFF] ^ tables[14][(low >> 8) & 0xFF] ^
                    tables[13][(low >> 16) & 0xFF] ^ tables[12][(low >> 24) & 0xFF] ^
                    tables[11][(low >> 32) & 0xFF] ^ tables[10][(low >> 40) & 0xFF] ^
                    tables[9][(low >> 48) & 0xFF] ^ tables[8][low >> 56] ^ tables[7][high & 0xFF] ^
                    tables[6][(high >> 8) & 0xFF] ^ tables[5][(high >> 16) & 0xFF] ^
                    tables[4][(high >> 24) & 0xFF] ^ tables[3][(high >> 32) & 0xFF] ^
                    tables[2][(high >> 40) & 0xFF] ^ tables[1][(high >> 48) & 0xFF] ^
                    tables[0][high >> 56]);
            }
        }
        for (; n > 0; --n) {
            reg = byte_step(reg, *p++);
        }
        return reg;
    }

    static Reg value(const void* data, std::uint32_t length) {
        return finish(update(start(), data, length));
    }

    // Writes sizeof(Reg) bytes, most significant first: 0x1234 becomes 0x12, 0x34.
    static void store(std::uint8_t* output, Reg value) {
        for (std::size_t i = 0; i < sizeof(Reg); ++i) {
            output[i] = static_cast<std::uint8_t>(value >> (8 * (sizeof(Reg) - 1 - i)));
        }
    }
};

} // namespace kest
