// Hex and base64 of strings against OpenSSL's encoder.
#include "kest/string/binary_text.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace std::string_literals;
using namespace kest::detail;

// OpenSSL's standard-alphabet text, moved to a variant's characters 62 and 63.
std::string openssl_base64(const std::string& bytes, int variant, bool padded) {
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes plus a terminating
    // NUL; for 4 bytes that is 4*2+1 = 9, and the returned length 8 trims the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    const char* extra[] = {"+/", "-_", ".-", "_:"};
    // Variants outside 1 to 3, such as 4 and -1 in the test, fall back to the standard alphabet.
    const char* chosen = extra[variant >= 1 && variant <= 3 ? variant : 0];
    for (char& c : out) {
        if (c == '+')
            c = chosen[0];
        else if (c == '/')
            c = chosen[1];
    }
    // Unpadded text is the padded text with its trailing '=' removed, so "YWJjZA==" becomes
    // "YWJjZA".
    if (!padded) {
        while (!out.empty() && out.back() == '=')
            out.pop_back();
    }
    return out;
}

TEST(Hex, Encode) {
    EXPECT_EQ(hex_encode("\x00\xAB\xFF"s, false), "00abff");
    EXPECT_EQ(hex_encode("\x00\xAB\xFF"s, true), "00ABFF");
    EXPECT_EQ(hex_encode("", false), "");
}

TEST(Base64, FourVariantsAgreeWithOpenSSL) {
    // A fixed seed gives the same random bytes on every run.
    std::mt19937 rng(3);
    for (int variant : {0, 1, 2, 3, 4, -1}) {
        // Lengths 0 to 69 reach every remainder modulo 3, so each padding case is met.
        for (int length = 0; length < 70; ++length) {
            std::string bytes;
            for (int i = 0; i < length; ++i)
                bytes.push_back(static_cast<char>(rng()));
            for (bool padded : {true, false}) {
                SCOPED_TRACE(testing::Message() << "variant " << variant << " length " << length
                                                << " padded " << padded);
                const std::string text = base64_encode(bytes, variant, padded);
                ASSERT_EQ(text, openssl_base64(bytes, variant, padded));
                // Each decoder must return the original bytes; strict decoding is told whether
                // padding is expected.
                EXPECT_EQ(base64_decode(text, variant), bytes);
                EXPECT_EQ(base64_decode_lenient(text, variant), bytes);
                EXPECT_EQ(base64_decode_strict(text, variant, padded), bytes);
            }
        }
    }
    EXPECT_EQ(base64_encode("abcd", 0, true), "YWJjZA==");
    EXPECT_EQ(base64_encode("abcd", 0, false), "YWJjZA");
    // The bits of 0xFB 0xFF split into the values 62, 63 and 60, so both of variant 1's extra
    // characters appear.
    EXPECT_EQ(base64_encode("\xFB\xFF", 1, true), "-_8=");
}

TEST(Base64, DecoderStrictness) {
    // Lenient skips line breaks and characters of other alphabets.
    EXPECT_EQ(base64_decode_lenient("YWJj\r\nZA==", 0), "abcd");
    // '+' and '/' are characters of another alphabet under variant 1, so all four are skipped and
    // nothing decodes.
    EXPECT_EQ(base64_decode_lenient("+/+/", 1), "");
    EXPECT_EQ(base64_decode_lenient("", 0), "");
    // Strict: padding only when allowed, and nothing on a bad character.
    const auto strict_throws = [](const std::string& text, bool padded) {
        try {
            (void)base64_decode_strict(text, 0, padded);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(
                e.what(),
                "kest::string::base64_decode_strict() invalid base64 characters encountered");
        }
    };
    // Padding is rejected when the strict decoder is told the text is unpadded.
    strict_throws("YWJjZA==", false);
    EXPECT_EQ(base64_decode_strict("YWJjZA==", 0, true), "abcd");
    // With padding expected, five characters are an incomplete group.
    strict_throws("YWJjZ", true);
    strict_throws("YW*jZA", false);
    // One '=' short of a whole group of four.
    strict_throws("YWJjZA=", true);
    // Trusting decoding gives bytes for anything.
    EXPECT_EQ(base64_decode("YWJjZ", 0).size(), 3u);
    EXPECT_EQ(base64_decode("YWJjZA==", 0), "abcd");
}

} // namespace
