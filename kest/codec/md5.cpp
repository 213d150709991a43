/*
 * Computes MD5 digests, keeping a 64-bit message bit count, a partial-block buffer and the four
 * chaining words in md5_context. update splits input into three parts: a buffered prefix, whole
 * 64-byte blocks compressed straight from the caller's memory, and a buffered tail. final appends
 * padding and the little-endian bit length through that same update, then writes the chaining
 * words. The public functions use a caller's context, a local one for one-shot digests, or one
 * file-level context shared by every md5_global function. A context must be initialised before use
 * and again before each new message after final.
 */
#include "kest/codec/md5.h"

#include <bit>
#include <cstring>

namespace kest {
namespace {

// Only the first byte is 0x80 and the rest are zero, enough for the longest pad of 64 bytes.
constexpr std::uint8_t padding[64] = {0x80};

// MD5 reads message words little-endian, so big-endian hosts swap after the memcpy, which allows
// any alignment of p.
inline std::uint32_t load_le32(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap32(word);
    }
    return word;
}

inline void store_le32(std::uint8_t* p, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Round functions written so that the part not depending on b can start early.
#define KEST_MD5_F(a, b, c, d, x, t, s)                                                            \
    a += ((((c) ^ (d)) & (b)) ^ (d)) + (x) + (t);                                                  \
    a = std::rotl(a, s) + (b)
// Adding (c & ~d) and (b & d) equals OR-ing them, since the two terms never share a set bit.
#define KEST_MD5_G(a, b, c, d, x, t, s)                                                            \
    a += ((c) & ~(d)) + (x) + (t) + ((b) & (d));                                                   \
    a = std::rotl(a, s) + (b)
#define KEST_MD5_H(a, b, c, d, x, t, s)                                                            \
    a += ((b) ^ (c) ^ (d)) + (x) + (t);                                                            \
    a = std::rotl(a, s) + (b)
#define KEST_MD5_I(a, b, c, d, x, t, s)                                                            \
    a += ((c) ^ ((b) | ~(d))) + (x) + (t);                                                         \
    a = std::rotl(a, s) + (b)

// Reads blocks * 64 bytes from data. The chaining words stay in locals across all blocks and are
// written back to state once.
void compress(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, data += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) {
            x[i] = load_le32(data + 4 * i);
        }
        // Saved for the feed-forward sum after the 64 steps.
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        // Each step rewrites one word, and the roles rotate through a, d, c and b, so every four
        // steps change each word once.
        KEST_MD5_F(a, b, c, d, x[0], 0xd76aa478u, 7);
        KEST_MD5_F(d, a, b, c, x[1], 0xe8c7b756u, 12);
        KEST_MD5_F(c, d, a, b, x[2], 0x242070dbu, 17);
        KEST_MD5_F(b, c, d, a, x[3], 0xc1bdceeeu, 22);
        KEST_MD5_F(a, b, c, d, x[4], 0xf57c0fafu, 7);
        KEST_MD5_F(d, a, b, c, x[5], 0x4787c62au, 12);
        KEST_MD5_F(c, d, a, b, x[6], 0xa8304613u, 17);
        KEST_MD5_F(b, c, d, a, x[7], 0xfd469501u, 22);
        KEST_MD5_F(a, b, c, d, x[8], 0x698098d8u, 7);
        KEST_MD5_F(d, a, b, c, x[9], 0x8b44f7afu, 12);
        KEST_MD5_F(c, d, a, b, x[10], 0xffff5bb1u, 17);
        KEST_MD5_F(b, c, d, a, x[11], 0x895cd7beu, 22);
        KEST_MD5_F(a, b, c, d, x[12], 0x6b901122u, 7);
        KEST_MD5_F(d, a, b, c, x[13], 0xfd987193u, 12);
        KEST_MD5_F(c, d, a, b, x[14], 0xa679438eu, 17);
        KEST_MD5_F(b, c, d, a, x[15], 0x49b40821u, 22);

        // This round takes message words starting at 1 and stepping by 5 modulo 16.
        KEST_MD5_G(a, b, c, d, x[1], 0xf61e2562u, 5);
        KEST_MD5_G(d, a, b, c, x[6], 0xc040b340u, 9);
        KEST_MD5_G(c, d, a, b, x[11], 0x265e5a51u, 14);
        KEST_MD5_G(b, c, d, a, x[0], 0xe9b6c7aau, 20);
        KEST_MD5_G(a, b, c, d, x[5], 0xd62f105du, 5);
        KEST_MD5_G(d, a, b, c, x[10], 0x02441453u, 9);
        KEST_MD5_G(c, d, a, b, x[15], 0xd8a1e681u, 14);
        KEST_MD5_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
        KEST_MD5_G(a, b, c, d, x[9], 0x21e1cde6u, 5);
        KEST_MD5_G(d, a, b, c, x[14], 0xc33707d6u, 9);
        KEST_MD5_G(c, d, a, b, x[3], 0xf4d50d87u, 14);
        KEST_MD5_G(b, c, d, a, x[8], 0x455a14edu, 20);
        KEST_MD5_G(a, b, c, d, x[13], 0xa9e3e905u, 5);
        KEST_MD5_G(d, a, b, c, x[2], 0xfcefa3f8u, 9);
        KEST_MD5_G(c, d, a, b, x[7], 0x676f02d9u, 14);
        KEST_MD5_G(b, c, d, a, x[12], 0x8d2a4c8au, 20);

        // Words start at 5 and step by 3 modulo 16.
        KEST_MD5_H(a, b, c, d, x[5], 0xfffa3942u, 4);
        KEST_MD5_H(d, a, b, c, x[8], 0x8771f681u, 11);
        KEST_MD5_H(c, d, a, b, x[11], 0x6d9d6122u, 16);
        KEST_MD5_H(b, c, d, a, x[14], 0xfde5380cu, 23);
        KEST_MD5_H(a, b, c, d, x[1], 0xa4beea44u, 4);
        KEST_MD5_H(d, a, b, c, x[4], 0x4bdecfa9u, 11);
        KEST_MD5_H(c, d, a, b, x[7], 0xf6bb4b60u, 16);
        KEST_MD5_H(b, c, d, a, x[10], 0xbebfbc70u, 23);
        KEST_MD5_H(a, b, c, d, x[13], 0x289b7ec6u, 4);
        KEST_MD5_H(d, a, b, c, x[0], 0xeaa127fau, 11);
        KEST_MD5_H(c, d, a, b, x[3], 0xd4ef3085u, 16);
        KEST_MD5_H(b, c, d, a, x[6], 0x04881d05u, 23);
        KEST_MD5_H(a, b, c, d, x[9], 0xd9d4d039u, 4);
        KEST_MD5_H(d, a, b, c, x[12], 0xe6db99e5u, 11);
        KEST_MD5_H(c, d, a, b, x[15], 0x1fa27cf8u, 16);
        KEST_MD5_H(b, c, d, a, x[2], 0xc4ac5665u, 23);

        // Words start at 0 and step by 7 modulo 16.
        KEST_MD5_I(a, b, c, d, x[0], 0xf4292244u, 6);
        KEST_MD5_I(d, a, b, c, x[7], 0x432aff97u, 10);
        KEST_MD5_I(c, d, a, b, x[14], 0xab9423a7u, 15);
        KEST_MD5_I(b, c, d, a, x[5], 0xfc93a039u, 21);
        KEST_MD5_I(a, b, c, d, x[12], 0x655b59c3u, 6);
        KEST_MD5_I(d, a, b, c, x[3], 0x8f0ccc92u, 10);
        KEST_MD5_I(c, d, a, b, x[10], 0xffeff47du, 15);
        KEST_MD5_I(b, c, d, a, x[1], 0x85845dd1u, 21);
        KEST_MD5_I(a, b, c, d, x[8], 0x6fa87e4fu, 6);
        KEST_MD5_I(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
        KEST_MD5_I(c, d, a, b, x[6], 0xa3014314u, 15);
        KEST_MD5_I(b, c, d, a, x[13], 0x4e0811a1u, 21);
        KEST_MD5_I(a, b, c, d, x[4], 0xf7537e82u, 6);
        KEST_MD5_I(d, a, b, c, x[11], 0xbd3af235u, 10);
        KEST_MD5_I(c, d, a, b, x[2], 0x2ad7d2bbu, 15);
        KEST_MD5_I(b, c, d, a, x[9], 0xeb86d391u, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef KEST_MD5_F
#undef KEST_MD5_G
#undef KEST_MD5_H
#undef KEST_MD5_I

// bit_count[0] is the low word and bit_count[1] the high one; set_bits stores the sum modulo 2^64.
std::uint64_t bits_of(const md5_context& context) {
    return (std::uint64_t{context.bit_count[1]} << 32) | context.bit_count[0];
}

void set_bits(md5_context& context, std::uint64_t bits) {
    context.bit_count[0] = static_cast<std::uint32_t>(bits);
    context.bit_count[1] = static_cast<std::uint32_t>(bits >> 32);
}

void init(md5_context& context) {
    set_bits(context, 0);
    context.state[0] = 0x67452301u;
    context.state[1] = 0xefcdab89u;
    context.state[2] = 0x98badcfeu;
    context.state[3] = 0x10325476u;
}

void update(md5_context& context, const void* data, std::uint32_t length) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    const std::uint64_t bits = bits_of(context);
    // The buffered byte count follows from the bit count: after 100 bytes, bits is 800 and (800 >>
    // 3) & 63 is 36.
    std::size_t buffered = static_cast<std::size_t>((bits >> 3) & 63);
    set_bits(context, bits + 8 * std::uint64_t{length});
    std::size_t n = length;
    // Continuing with 40 new bytes: 40 >= 28, so 28 bytes complete the buffer, no whole blocks
    // follow, and the last 12 are buffered from offset 0.
    if (n >= 64 - buffered) {
        if (buffered > 0) {
            const std::size_t fill = 64 - buffered;
            std::memcpy(context.buffer + buffered, in, fill);
            compress(context.state, context.buffer, 1);
            in += fill;
            n -= fill;
            buffered = 0;
        }
        // Whole blocks straight from the caller's data.
        compress(context.state, in, n / 64);
        in += n / 64 * 64;
        n %= 64;
    }
    // Zero-length input, and any input that never completes a block, ends here and appends at the
    // current offset.
    if (n > 0) {
        std::memcpy(context.buffer + buffered, in, n);
    }
}

void final(std::uint8_t* digest, md5_context& context) {
    // Read before padding, so the length field counts only message bytes.
    const std::uint64_t bits = bits_of(context);
    const std::uint32_t buffered = static_cast<std::uint32_t>((bits >> 3) & 63);
    // Pads until buffered plus padding is 56 modulo 64. With 20 bytes buffered the pad is 36
    // bytes. With 60 buffered it is 60, spilling into a second block so the 8-byte length still
    // fits.
    update(context, padding, buffered < 56 ? 56 - buffered : 120 - buffered);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    // This update always completes a block, so state then holds the final chaining words.
    update(context, length, 8);
    for (int i = 0; i < 4; ++i) {
        store_le32(digest + 4 * i, context.state[i]);
    }
}

// Overwrites whatever message the context held.
void digest_once(std::uint8_t* digest, md5_context& context, const void* data,
                 std::uint32_t length) {
    init(context);
    update(context, data, length);
    final(digest, context);
}

// Zero until the first md5_global_init.
md5_context global_context;

} // namespace

void md5_init(md5_context* context) noexcept {
    init(*context);
}

void md5_update(md5_context* context, const void* data, std::uint32_t length) noexcept {
    update(*context, data, length);
}

// Takes the same path as md5_update.
void md5_update_copy(md5_context* context, const void* data, std::uint32_t length) noexcept {
    update(*context, data, length);
}

void md5_final(std::uint8_t* digest, md5_context* context) noexcept {
    final(digest, *context);
}

// Uses a stack context, leaving every other context untouched.
void md5_digest(std::uint8_t* digest, const void* data, std::uint32_t length) noexcept {
    md5_context context;
    digest_once(digest, context, data, length);
}

// Compresses whole blocks into a bare state array without any bit count or buffer, so padding is
// left to the caller.
void md5_process_blocks(std::uint32_t* state, const void* data, std::size_t blocks) noexcept {
    compress(state, static_cast<const std::uint8_t*>(data), blocks);
}

// All md5_global functions share global_context, so only one global message can be in progress at
// a time.
void md5_global_init() noexcept {
    init(global_context);
}

void md5_global_update(const void* data, std::uint32_t length) noexcept {
    update(global_context, data, length);
}

void md5_global_final(std::uint8_t* digest) noexcept {
    final(digest, global_context);
}

// Reinitialises global_context, which discards any message begun with md5_global_init.
void md5_global_digest(std::uint8_t* digest, const void* data, std::uint32_t length) noexcept {
    digest_once(digest, global_context, data, length);
}

// Advances the global chaining words but not the bit count, so a later md5_global_final pads as if
// these blocks were never fed.
void md5_global_process_blocks(const void* data, std::size_t blocks) noexcept {
    compress(global_context.state, static_cast<const std::uint8_t*>(data), blocks);
}

} // namespace kest
