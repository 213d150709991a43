/*
 * Tests the kest base64 codec: an encoder with padding and NUL-termination flags, and three
 * decoders in buffer and malloc forms. The decode form trusts its input, the lenient form skips
 * characters outside the alphabet, and the strict form reports where the first bad character is.
 * Four alphabets are selected by flag bits. Helpers size every buffer from the library's own
 * length functions, so a wrong length shows up as a mismatch or a leftover fill character. Results
 * are checked against the published vectors and against OpenSSL's EVP_EncodeBlock.
 */
#include "kest/codec/base64.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The alloc forms return malloc'd memory, so the unique_ptr releases it with std::free.
struct freer {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using malloced = std::unique_ptr<T, freer>;

// The buffer is sized by the padded or unpadded length function and filled with '?', plus a '#'
// one past the end. After encoding, '#' must survive unless NUL_TERMINATE is set, in which case it
// must be '\0'; this proves exactly the computed length was written. For "ab" with PAD, that is
// "YWI=" followed by '\0'.
std::string encode(const std::string& in, unsigned flags) {
    std::string out((flags & kest::BASE64_PAD) ? kest::base64_encoded_length_padded(in.size())
                                               : kest::base64_encoded_length(in.size()),
                    '?');
    out.push_back('#');
    kest::base64_encode_into(in.data(), in.size(), flags, out.data());
    EXPECT_EQ(out.back(), (flags & kest::BASE64_NUL_TERMINATE) ? '\0' : '#');
    out.pop_back();
    return out;
}

std::string decode(const std::string& text, unsigned flags) {
    std::string out(kest::base64_decoded_length(text.data(), text.size()), '?');
    kest::base64_decode_into(text.data(), text.size(), flags, out.data());
    return out;
}

// length starts at 999 so an unwritten result is visible. The written length must equal
// base64_decoded_length_lenient, and the buffer is cut to it because skipped characters make the
// upper bound too large.
std::string decode_lenient(const std::string& text, unsigned flags) {
    std::string out(kest::base64_decoded_length(text.data(), text.size()), '?');
    std::size_t length = 999;
    kest::base64_decode_lenient_into(text.data(), text.size(), flags, out.data(), &length);
    EXPECT_EQ(length, kest::base64_decoded_length_lenient(text.data(), text.size(), flags));
    out.resize(length);
    return out;
}

// Decoded bytes and the offset of the error (-1 when none).
std::pair<std::string, long> decode_strict(const std::string& text, unsigned flags) {
    std::string out(kest::base64_decoded_length(text.data(), text.size()), '\0');
    const char* error = text.data(); // must be overwritten
    kest::base64_decode_strict_into(text.data(), text.size(), flags, out.data(), &error);
    // A null error pointer means success and maps to -1; otherwise the result is the bad
    // character's offset from the start of the text.
    return {out, error ? static_cast<long>(error - text.data()) : -1};
}

// Rewrites the standard '+' and '/' into entries 62 and 63 of the chosen alphabet, so one vector
// table serves all alphabets; '=' stays as it is.
std::string with_alphabet(std::string text, unsigned flags) {
    const char* alphabet = kest::base64_alphabet(flags);
    for (char& c : text) {
        if (c == '+') {
            c = alphabet[62];
        } else if (c == '/') {
            c = alphabet[63];
        }
    }
    return text;
}

const unsigned all_alphabets[] = {kest::BASE64_STANDARD, kest::BASE64_URL, kest::BASE64_XML_NMTOKEN,
                                  kest::BASE64_XML_NAME};

TEST(Base64, Rfc4648VectorsInEveryAlphabet) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
        {"\xFB\xEF\xBE", "++++"},
        {"\xFF\xFF\xFF", "////"},
    };
    for (unsigned alphabet : all_alphabets) {
        // Each vector is encoded padded, unpadded and NUL-terminated. Both texts must decode with
        // the trusting and lenient decoders. The strict decoder accepts padding only with
        // BASE64_PAD.
        for (auto [plain, padded_std] : vectors) {
            const std::string padded = with_alphabet(padded_std, alphabet);
            std::string unpadded = padded;
            while (!unpadded.empty() && unpadded.back() == '=') {
                unpadded.pop_back();
            }
            SCOPED_TRACE(padded);
            EXPECT_EQ(encode(plain, alphabet | kest::BASE64_PAD), padded);
            EXPECT_EQ(encode(plain, alphabet), unpadded);
            EXPECT_EQ(encode(plain, alphabet | kest::BASE64_PAD | kest::BASE64_NUL_TERMINATE),
                      padded);
            for (const std::string& text : {padded, unpadded}) {
                EXPECT_EQ(decode(text, alphabet), plain);
                EXPECT_EQ(decode_lenient(text, alphabet), plain);
            }
            EXPECT_EQ(decode_strict(padded, alphabet | kest::BASE64_PAD),
                      std::make_pair(std::string(plain), -1L));
            EXPECT_EQ(decode_strict(unpadded, alphabet), std::make_pair(std::string(plain), -1L));
        }
    }
}

TEST(Base64, AlphabetSelectorAndEmptyInput) {
    EXPECT_EQ(encode("\xFB\xFF", kest::BASE64_URL | kest::BASE64_PAD), "-_8=");
    EXPECT_EQ(encode("\xFB\xFF", kest::BASE64_XML_NMTOKEN), ".-8");
    EXPECT_EQ(encode("\xFB\xFF", kest::BASE64_XML_NAME), "_:8");
    // These selector values are not named alphabets, and the expected output shows encoding in the
    // standard alphabet.
    for (unsigned selector : {0x4000u, 0x5000u, 0x6000u, 0x7000u}) {
        EXPECT_EQ(encode("\xFB\xFF", selector), "+/8");
    }
    // Empty input with NUL_TERMINATE still writes the single terminating '\0'.
    char nul[1] = {'x'};
    kest::base64_encode_into("", 0, kest::BASE64_NUL_TERMINATE | kest::BASE64_PAD, nul);
    EXPECT_EQ(nul[0], '\0');
    EXPECT_EQ(kest::base64_decoded_length("Q=", 2), 1u); // n < 3 keeps the "="
    // Each trailing '=' takes one byte from the group of three: "QQ==" gives 1 byte and "QQQ="
    // gives 2.
    EXPECT_EQ(kest::base64_decoded_length("QQ==", 4), 1u);
    EXPECT_EQ(kest::base64_decoded_length("QQQ=", 4), 2u);
}

// Empty results from the alloc forms are still non-null. Lenient decoding of "\n\n==" reports
// length 0, and strict decoding sets error to null on success.
TEST(Base64, AllocFormsNeverReturnNullForEmptyOutput) {
    malloced<char> text{kest::base64_encode_alloc("", 0, 0)};
    ASSERT_NE(text, nullptr);
    malloced<std::uint8_t> plain{kest::base64_decode_alloc("", 0, 0)};
    EXPECT_NE(plain, nullptr);
    std::size_t length = 7;
    malloced<std::uint8_t> lenient{kest::base64_decode_lenient_alloc("\n\n==", 4, 0, &length)};
    EXPECT_NE(lenient, nullptr);
    EXPECT_EQ(length, 0u);
    const char* error = "x";
    malloced<std::uint8_t> strict{
        kest::base64_decode_strict_alloc("", 0, kest::BASE64_PAD, &error)};
    EXPECT_NE(strict, nullptr);
    EXPECT_EQ(error, nullptr);
    malloced<char> padded{
        kest::base64_encode_alloc("ab", 2, kest::BASE64_PAD | kest::BASE64_NUL_TERMINATE)};
    EXPECT_STREQ(padded.get(), "YWI=");
}

TEST(Base64, EncodeAllocRejectsSizesThatOverflow) {
    // For a 64-bit size_t this is 3·2^62, whose padded length 4·2^62 = 2^64 does not fit, so
    // allocation is refused.
    const std::size_t huge = SIZE_MAX / 4 * 3 + 3;
    // The input is never read: the size check comes first.
    EXPECT_EQ(kest::base64_encode_alloc("", huge, kest::BASE64_PAD), nullptr);
    EXPECT_EQ(kest::base64_encode_alloc("", SIZE_MAX, 0), nullptr);
}

TEST(Base64, LenientSkipsEverythingOutsideTheAlphabet) {
    std::mt19937 rng(7);
    std::string plain(300, '\0');
    for (char& c : plain) {
        c = static_cast<char>(rng());
    }
    // 300 random bytes, encoded and then wrapped every 76 characters with CRLF, must decode
    // unchanged.
    const std::string text = encode(plain, kest::BASE64_PAD);
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); i += 76) {
        wrapped += text.substr(i, 76) + "\r\n";
    }
    EXPECT_EQ(decode_lenient(wrapped, 0), plain);
    // Padding mid-text does not end the stream; NUL and other alphabets' characters are skipped.
    EXPECT_EQ(decode_lenient("Zm9v=Ym\0Fy"s, 0), "foobar");
    EXPECT_EQ(decode_lenient("Zm+9v/", kest::BASE64_URL), "foo");
    EXPECT_EQ(decode_lenient("*** ===", 0), "");
    // Long texts are counted before allocating.
    const std::string spaced = std::string(2000, ' ') + "Zm9vYmFy";
    std::size_t length = 0;
    malloced<std::uint8_t> out{
        kest::base64_decode_lenient_alloc(spaced.data(), spaced.size(), 0, &length)};
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), length), "foobar");
}

// Each case gives the expected error offset and the prefix of bytes written before the error; for
// example, "Zm9vYm=" is 7 characters, so the "=" at offset 6 is bad.
TEST(Base64, StrictErrorPositions) {
    const unsigned pad = kest::BASE64_PAD;
    struct Case {
        const char* text;
        unsigned flags;
        long error;
        const char* bytes; // prefix written before the error
    } cases[] = {
        {"Zm9vYmE", pad, -1, "fooba"}, // unpadded text is fine with the flag too
        {"Zm9vYm=", pad, 6, ""},       // 7 characters ending in "="
        {"Zm9vY==", pad, 5, ""},       // the first "=" of the padding
        {"Zg==", pad, -1, "f"},        // padded pair
        {"Zg==", 0, 2, "f"},           // "=" without the flag
        {"Zm9vY", 0, 4, ""},           // 4k + 1 characters
        {"Zm9vY*Fy", 0, 5, "foo"},     // sixth character bad, after 3 bytes
        {"Zm9v\nmFy", 0, 4, "foo"},
        {"Zm*v", 0, 2, "f"}, // bytes of a partial group are written
        {"Zm8", 0, -1, "fo"},
        {"Zm9=Zm9v", pad, 3, "fo"}, // padding only at the end
        {"Zm9v", kest::BASE64_URL, -1, "foo"},
        {"+/8=", kest::BASE64_URL | pad, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        auto [bytes, error] = decode_strict(text, c.flags);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bytes.substr(0, std::strlen(c.bytes)), c.bytes);
    }
}

TEST(Base64, StrictStopsAtNulAndAllocReportsRejection) {
    // An embedded NUL is a bad character, found at offset 2.
    EXPECT_EQ(decode_strict("Zm\0v"s, 0).second, 2);
    const char* error = nullptr;
    const char text[] = "Zm9vY";
    // Text of 4k+1 characters makes the alloc form return null, with error at the lone final
    // character. A bad character inside the text instead returns the bytes decoded so far.
    EXPECT_EQ(kest::base64_decode_strict_alloc(text, 5, 0, &error), nullptr);
    EXPECT_EQ(error, text + 4);
    const char bad[] = "Zm9vY*Fy";
    malloced<std::uint8_t> partial{kest::base64_decode_strict_alloc(bad, 8, 0, &error)};
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(error, bad + 5);
    EXPECT_EQ(std::memcmp(partial.get(), "foo", 3), 0);
}

TEST(Base64, TrustingDecoderDropsALoneFinalCharacter) {
    // Five characters hold only three whole bytes; the sixth bits of the final character are
    // discarded.
    EXPECT_EQ(decode("Zm9vY", 0), "foo");
    EXPECT_EQ(kest::base64_decoded_length("Zm9vY", 5), 3u);
}

// Every length from 0 to 200 and random bytes, against OpenSSL's block codec.
TEST(Base64, MatchesOpenSsl) {
    std::mt19937 rng(42);
    for (std::size_t n = 0; n <= 200; ++n) {
        std::string plain(n, '\0');
        for (char& c : plain) {
            c = static_cast<char>(rng());
        }
        // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte; its return value is
        // the text length without it.
        std::string reference(4 * ((n + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                                           reinterpret_cast<const unsigned char*>(plain.data()),
                                           static_cast<int>(n));
        reference.resize(static_cast<std::size_t>(length));
        ASSERT_EQ(encode(plain, kest::BASE64_PAD), reference);
        malloced<char> text{kest::base64_encode_alloc(plain.data(), n, kest::BASE64_PAD)};
        // The alloc call has no NUL_TERMINATE flag, so only the reference length is compared.
        ASSERT_EQ(std::string(text.get(), reference.size()), reference);
        ASSERT_EQ(decode(reference, 0), plain);
        ASSERT_EQ(decode_strict(reference, kest::BASE64_PAD), std::make_pair(plain, -1L));
        ASSERT_EQ(decode_lenient(reference, 0), plain);
        const char* error = "x";
        malloced<std::uint8_t> strict{kest::base64_decode_strict_alloc(
            reference.data(), reference.size(), kest::BASE64_PAD, &error)};
        ASSERT_EQ(error, nullptr);
        ASSERT_EQ(std::memcmp(strict.get(), plain.data(), n), 0);
    }
}

} // namespace
