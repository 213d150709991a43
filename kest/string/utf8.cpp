/*
 * Checks UTF-8 well-formedness in one forward pass. Runs of eight ASCII bytes are skipped with a
 * single 64-bit load and mask. Otherwise the lead byte fixes how many continuation bytes follow.
 * For three- and four-byte leads, an addend and a bound from the two tables narrow the range of
 * the first continuation byte, and every later continuation byte must be 80-BF.
 */
#include "kest/string/utf8.h"

#include <cstdint>
#include <cstring>

namespace kest::detail {

namespace {

// Indexed by lead byte - 0xE0 (E0 to F4): the first continuation byte b passes
// when (b + addend) mod 256 >= bound. 0x40/0xC0 is the plain 80-BF range.
constexpr std::uint8_t first_addend[21] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                           0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x60,
                                           0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x70};
// Worked for ED (index 13): b + 0x60 must reach E0 without wrapping, so b is 80-9F, which leaves
// out the surrogates. For E0 the range is A0-BF, for F0 it is 90-BF and for F4 it is 80-8F.
constexpr std::uint8_t first_bound[21] = {0xE0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0,
                                          0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xE0,
                                          0xC0, 0xC0, 0xD0, 0xC0, 0xC0, 0xC0, 0xF0};

// The uint8_t cast makes the sum wrap, so bytes above the range fail too: with addend 0x40, the
// byte C0 gives 00, which is below C0.
constexpr bool passes(std::uint8_t b, std::uint8_t addend, std::uint8_t bound) noexcept {
    return static_cast<std::uint8_t>(b + addend) >= bound;
}

} // namespace

bool is_valid_utf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads the eight bytes without any alignment requirement.
            std::memcpy(&word, p + i, 8);
            // Any set top bit means a non-ASCII byte among the eight; the loop then checks only
            // the next byte one at a time.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t lead = p[i++];
        if (lead < 0x80)
            continue;
        std::size_t follow;
        std::uint8_t addend = 0x40;
        std::uint8_t bound = 0xC0;
        // C0 and C1 could only start overlong forms of ASCII, so they are refused.
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xF4) {
            follow = lead <= 0xEF ? 2 : 3;
            addend = first_addend[lead - 0xE0];
            bound = first_bound[lead - 0xE0];
        } else {
            return false; // 80-C1 or F5-FF
        }
        // i never exceeds n, so the subtraction cannot wrap; a sequence cut off by the end fails
        // here.
        if (n - i < follow)
            return false;
        if (!passes(p[i], addend, bound))
            return false;
        for (std::size_t k = 1; k < follow; ++k) {
            if (!passes(p[i + k], 0x40, 0xC0))
                return false;
        }
        i += follow;
    }
    return true;
}

} // namespace kest::detail
