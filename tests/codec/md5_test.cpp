/*
 * Tests the kest MD5 engines, one-shot, context-based and a global-state variant, against the RFC
 * 1321 vectors and OpenSSL. Random splits check that streaming across 64-byte blocks gives the
 * same digest, md5_process_blocks is compared with a context's state, and a preset bit count
 * checks the carry into the high count word against OpenSSL's low-level MD5_CTX. The global engine
 * keeps one shared state, so its init, update and final calls go in that order, and a global
 * one-shot digest in between resets it.
 */
#define OPENSSL_SUPPRESS_DEPRECATED // the low-level MD5_CTX lets a test preset the bit count

#include "kest/codec/hex.h"
#include "kest/codec/md5.h"

#include <cstring>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <random>
#include <string>
#include <vector>

namespace {

// 32 hex digits plus the encoder's terminating NUL need 33 chars.
std::string hex(const std::uint8_t* digest) {
    char text[33];
    kest::hex_encode_lower(text, digest, 16);
    return text;
}

// Reference digest from OpenSSL's one-shot EVP interface; the length it reports is not checked.
std::string openssl_md5(const void* data, std::size_t n) {
    std::uint8_t digest[16];
    unsigned length = 0;
    EVP_Digest(data, n, digest, &length, EVP_md5(), nullptr);
    return hex(digest);
}

// The four ways to get a digest of one buffer must agree.
void expect_all_engines(const std::string& message, const std::string& expected) {
    // The kest calls take uint32_t lengths, so the size is narrowed once here.
    const auto n = static_cast<std::uint32_t>(message.size());
    std::uint8_t digest[16];
    kest::md5_digest(digest, message.data(), n);
    EXPECT_EQ(hex(digest), expected);
    kest::md5_context context;
    kest::md5_init(&context);
    kest::md5_update(&context, message.data(), n);
    kest::md5_final(digest, &context);
    EXPECT_EQ(hex(digest), expected);
    kest::md5_global_digest(digest, message.data(), n);
    EXPECT_EQ(hex(digest), expected);
    // The global state persists between calls, so it is reinitialised before streaming.
    kest::md5_global_init();
    kest::md5_global_update(message.data(), n);
    kest::md5_global_final(digest);
    EXPECT_EQ(hex(digest), expected);
}

TEST(Md5, Rfc1321Suite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [message, expected] : suite) {
        SCOPED_TRACE(message);
        expect_all_engines(message, expected);
    }
}

TEST(Md5, BlockBoundariesAndRandomSplitsMatchOpenSsl) {
    std::mt19937 rng(5);
    // 55 bytes plus the 0x80 pad byte and the 8-byte length fill one 64-byte block exactly, while
    // 56 needs a second; the other sizes sit on either side of one- and two-block ends.
    for (std::size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 1000u, 4099u}) {
        std::string message(n, '\0');
        for (char& c : message) {
            c = static_cast<char>(rng());
        }
        SCOPED_TRACE(n);
        const std::string expected = openssl_md5(message.data(), n);
        expect_all_engines(message, expected);
        for (int round = 0; round < 10; ++round) {
            kest::md5_context context;
            kest::md5_init(&context);
            // The context and the global engine get the same pieces alternately, so each must keep
            // its own state apart from the other.
            kest::md5_global_init();
            std::size_t at = 0;
            while (at < n) {
                // Zero-length, single-byte and block-crossing pieces.
                const std::size_t piece =
                    std::min<std::size_t>(n - at, rng() % (round < 5 ? 3 : 150));
                const auto length = static_cast<std::uint32_t>(piece);
                // Odd rounds use md5_update and even rounds md5_update_copy, so both paths see
                // small and large pieces.
                if (round % 2) {
                    kest::md5_update(&context, message.data() + at, length);
                } else {
                    kest::md5_update_copy(&context, message.data() + at, length);
                }
                kest::md5_global_update(message.data() + at, length);
                at += piece;
            }
            std::uint8_t digest[16];
            kest::md5_final(digest, &context);
            EXPECT_EQ(hex(digest), expected);
            kest::md5_global_final(digest);
            EXPECT_EQ(hex(digest), expected);
        }
    }
}

TEST(Md5, ProcessBlocksIsTheBareCompression) {
    std::string message(192, 'x');
    // MD5's standard initial state. A count of 0 must leave it untouched, and three bare
    // compressions must match a context that hashed the same 192 bytes, since a multiple of 64
    // leaves nothing buffered.
    std::uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    kest::md5_process_blocks(state, message.data(), 0);
    EXPECT_EQ(state[0], 0x67452301u);
    kest::md5_process_blocks(state, message.data(), 3);
    kest::md5_context context;
    kest::md5_init(&context);
    kest::md5_update(&context, message.data(), 192);
    EXPECT_EQ(std::memcmp(state, context.state, sizeof state), 0);
    // 192 bytes times 8 is 1536 bits in the low count word.
    EXPECT_EQ(context.bit_count[0], 192u * 8);
}

// A message of more than 2^29 bytes: preset both engines just below the 32-bit bit count.
TEST(Md5, BitCountCarriesIntoTheHighWord) {
    const std::string tail(200, 'q');
    MD5_CTX reference;
    MD5_Init(&reference);
    reference.Nl = 0xFFFFFE00u; // 2^29 - 64 bytes compressed so far, nothing buffered
    MD5_Update(&reference, tail.data(), tail.size());
    unsigned char expected[16];
    MD5_Final(expected, &reference);

    kest::md5_context context;
    kest::md5_init(&context);
    // Same preset on the kest side; the chaining state stays at its initial value in both engines,
    // so the digests are comparable though no real prefix was hashed.
    context.bit_count[0] = 0xFFFFFE00u;
    kest::md5_update(&context, tail.data(), 200);
    // Adding 200 bytes, 1600 bits, to 0xFFFFFE00 wraps the low word to 0xFFFFFE00 + 1600 - 2^32 =
    // 1088 and carries 1 into the high word; the unsigned sum on the next line wraps the same way.
    EXPECT_EQ(context.bit_count[1], 1u);
    EXPECT_EQ(context.bit_count[0], 0xFFFFFE00u + 1600u);
    std::uint8_t digest[16];
    kest::md5_final(digest, &context);
    EXPECT_EQ(hex(digest), hex(expected));
}

TEST(Md5, GlobalDigestDiscardsAComputationInProgress) {
    // Left unfinished so the global one-shot digest that follows must start from a reset state to
    // give the "abc" digest.
    kest::md5_global_init();
    kest::md5_global_update("something else", 14);
    std::uint8_t digest[16];
    kest::md5_global_digest(digest, "abc", 3);
    EXPECT_EQ(hex(digest), "900150983cd24fb0d6963f7d28e17f72");
    kest::md5_global_final(digest); // finishing again is defined: padding after the first final
}

} // namespace
