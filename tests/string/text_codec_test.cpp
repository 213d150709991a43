// The text codecs against independent references: Python's strict UTF-8
// decoder, libcurl's escaping and the HTML rules.
#include "kest/string/format.h"
#include "kest/string/html_escape.h"
#include "kest/string/url_coding.h"
#include "kest/string/utf8.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using kest::detail::html_escape;
using kest::detail::html_unescape;
using kest::detail::is_valid_utf8;
using kest::detail::url_decode;
using kest::detail::url_encode;

// Runs a script from this test directory under python3 through popen and returns everything it
// wrote to stdout. The result is empty if popen fails. The exit status from pclose is discarded,
// so a failed script shows up only as short or empty output.
std::string run_python(const std::string& script) {
    const std::string command =
        "python3 '" + std::string(KEST_SOURCE_DIR) + "/tests/string/" + script + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    char buffer[65536];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, got);
    return out;
}

// Reads bit `index` of a bitmap that starts at byte `offset`, least significant bit first within
// each byte. For example, index 10 reads bit 2 of byte offset+1.
bool bit(const std::string& map, std::size_t offset, std::size_t index) {
    return (static_cast<unsigned char>(map[offset + index / 8]) >> (index % 8)) & 1;
}

TEST(Utf8, AgreesWithPythonsStrictDecoder) {
    const std::string ref = run_python("utf8_reference.py");
    // The reference output starts with three bitmaps. The 2^24 three-byte inputs take 2^21 bytes,
    // the 2^16 two-byte inputs take 2^13 bytes, and the 256 single bytes take 32 bytes. After them
    // come 5-byte records, each a 4-byte sequence followed by a flag byte.
    constexpr std::size_t three = 1u << 21, two = 1u << 13, one = 32;
    ASSERT_GT(ref.size(), three + two + one) << "python3 produced no reference";
    std::size_t mismatches = 0;
    // Tries every 3-byte string, with the top byte of i as the first byte. Mismatches keep
    // counting after the cap, but only the first nine are reported.
    for (std::size_t i = 0; i < (1u << 24); ++i) {
        const char s[3] = {static_cast<char>(i >> 16), static_cast<char>(i >> 8),
                           static_cast<char>(i)};
        if (is_valid_utf8(std::string_view(s, 3)) != bit(ref, 0, i) && ++mismatches < 10)
            ADD_FAILURE() << "3-byte sequence " << std::hex << i;
    }
    for (std::size_t i = 0; i < (1u << 16); ++i) {
        const char s[2] = {static_cast<char>(i >> 8), static_cast<char>(i)};
        if (is_valid_utf8(std::string_view(s, 2)) != bit(ref, three, i) && ++mismatches < 10)
            ADD_FAILURE() << "2-byte sequence " << std::hex << i;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        const char s = static_cast<char>(i);
        if (is_valid_utf8(std::string_view(&s, 1)) != bit(ref, three + two, i) && ++mismatches < 10)
            ADD_FAILURE() << "byte " << std::hex << i;
    }
    std::size_t valid_four = 0;
    // Each record is read only when all five of its bytes are present, so a trailing partial
    // record is ignored.
    for (std::size_t at = three + two + one; at + 5 <= ref.size(); at += 5) {
        const std::string_view seq(ref.data() + at, 4);
        const bool expected = ref[at + 4] == 1;
        valid_four += expected;
        // Also inside longer ASCII runs, to cross the eight-byte fast path.
        const std::string padded = "0123456"s + std::string(seq) + "89abcdef"s;
        if ((is_valid_utf8(seq) != expected || is_valid_utf8(padded) != expected) &&
            ++mismatches < 10)
            ADD_FAILURE() << "4-byte sequence " << std::hex
                          << static_cast<unsigned>(static_cast<unsigned char>(seq[0]));
    }
    // Makes sure the reference actually supplied valid 4-byte sequences, so the loop is not
    // passing on invalid ones alone.
    EXPECT_GT(valid_four, 1000u);
    EXPECT_EQ(mismatches, 0u);
}

TEST(Utf8, EdgeCases) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // Covers overlong forms (C0/C1, E0 80, F0 8F), surrogates (ED A0), code points above U+10FFFF
    // (F4 90, F5), bad or missing continuation bytes, and an embedded NUL. The `s` suffix keeps
    // that NUL in the string.
    const Case cases[] = {
        {"", true},
        {"\xE2\x82\xAC", true},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},
        {"\xE0\xA0\x80", true},
        {"\xED\xA0\x80", false},
        {"\xED\x9F\xBF", true},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x90\x80\x80", false},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF5\x80\x80\x80", false},
        {"\xC3\x41", false},
        {"\xC3\xC3", false},
        {"\xE2\x82", false},
        {"a\0b"s, true},
        {"plain ascii text, long enough", true},
        {"0123456789abcde\xE2\x82\xAC", true},
        {"0123456789abcdef\xE2\x82", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Html, EscapeAndUnescape) {
    // The five special characters are escaped, and a lone non-ASCII byte passes through unchanged.
    EXPECT_EQ(html_escape("<&>\"'"), "&lt;&amp;&gt;&quot;&apos;");
    EXPECT_EQ(html_escape("caf\xE9"), "caf\xE9");
    struct Case {
        std::string in, out_exact, out_nocase;
    };
    // out_exact is the result with the second argument false, and out_nocase the result with it
    // true. With true, upper-case entity names and the `X` hex marker are also accepted.
    const Case cases[] = {
        {"&lt;b&gt;", "<b>", "<b>"},
        {"&#65;&#x41;", "AA", "AA"},
        {"&#X41;", "&#X41;", "A"}, // upper-case X is the hex marker only without case
        {"&#65abc;z", "Az", "Az"}, // text after the number up to ';' is passed over
        {"&AMP;&Lt;", "&AMP;&Lt;", "&<"},
        {"&quot;&amp;&apos;", "\"&'", "\"&'"},
        {"&#255;", "\xFF", "\xFF"},
        {"&#1;", "\x01", "\x01"},
        {"&# 66;&#+67;&#x0x44;", "BCD", "BCD"}, // the parse routine's own rules
        // Left as written: 0, above 255, overflow, no digits, no ';' after it.
        {"&#0;", "&#0;", "&#0;"},
        {"&#256;", "&#256;", "&#256;"},
        {"&#8364;", "&#8364;", "&#8364;"},
        {"&#99999999999999999999;", "&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#;&#x;&#-5;", "&#;&#x;&#-5;", "&#;&#x;&#-5;"},
        {"&#65 and the rest", "&#65 and the rest", "&#65 and the rest"},
        {"a&#x41", "a&#x41", "a&#x41"},
        // Not an entity: the '&' is an ordinary character.
        {"&", "&", "&"},
        {"&nbsp;x", "&nbsp;x", "&nbsp;x"},
        {"&am", "&am", "&am"},
        {"&&lt;", "&<", "&<"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html_unescape(c.in, false), c.out_exact) << c.in;
        EXPECT_EQ(html_unescape(c.in, true), c.out_nocase) << c.in;
    }
}

TEST(Html, UnescapeInvertsEscape) {
    // A fixed seed makes the rounds reproducible. The alphabet is dense in entity-like pieces, so
    // a broken escape would produce text that unescapes to something different.
    std::mt19937 rng(7);
    const std::string alphabet = "&#;x0123456789abc<>\"'lgtqupomsX \xE9";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 24);
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[rng() % alphabet.size()]);
        // Every fourth round appends the low byte of a random value, which can be any byte from 0
        // to 255.
        if (round % 4 == 0)
            text.push_back(static_cast<char>(rng()));
        EXPECT_EQ(html_unescape(html_escape(text), false), text);
        EXPECT_EQ(html_unescape(html_escape(text), true), text);
    }
}

// Deleter so strings allocated by libcurl are released with curl_free.
struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};

// A null result becomes a sentinel string, so the comparison fails instead of dereferencing null.
std::string curl_escape(CURL* curl, const std::string& s) {
    std::unique_ptr<char, CurlFree> out(
        curl_easy_escape(curl, s.data(), static_cast<int>(s.size())));
    return out ? std::string(out.get()) : std::string("<curl failed>");
}

// Uses the reported length rather than strlen, because decoded output may contain NUL bytes.
std::string curl_unescape(CURL* curl, const std::string& s) {
    int length = 0;
    std::unique_ptr<char, CurlFree> out(
        curl_easy_unescape(curl, s.data(), static_cast<int>(s.size()), &length));
    return out ? std::string(out.get(), static_cast<std::size_t>(length))
               : std::string("<curl failed>");
}

TEST(Url, EncodeAgreesWithLibcurl) {
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    ASSERT_TRUE(curl);
    std::string every_byte;
    for (int c = 0; c < 256; ++c)
        every_byte.push_back(static_cast<char>(c));
    // Encodes all 256 byte values, NUL included, with an empty keep set.
    EXPECT_EQ(url_encode(every_byte, ""), curl_escape(curl.get(), every_byte));
    std::mt19937 rng(11);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 64);
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(rng()));
        const std::string encoded = url_encode(text, "");
        // ASSERT stops at the first disagreement, so one bug does not flood the log with 500
        // failures.
        ASSERT_EQ(encoded, curl_escape(curl.get(), text));
        // Decoding what was encoded agrees with libcurl and gives the bytes back.
        EXPECT_EQ(url_decode(encoded), text);
        EXPECT_EQ(curl_unescape(curl.get(), encoded), text);
    }
}

TEST(Url, KeepAndDecodeRules) {
    // Letters, digits and `~_-.` are kept. A space becomes %20, not `+`, and other bytes become
    // upper-case hex.
    EXPECT_EQ(url_encode("aZ09~_-. /\xC3", ""), "aZ09~_-.%20%2F%C3");
    // The second argument names extra characters to leave unencoded.
    EXPECT_EQ(url_encode("a/b c", "/"), "a/b%20c");
    EXPECT_EQ(url_encode("a+b=c", "+="), "a+b=c");
    EXPECT_EQ(url_encode("x", "X", true), "x");
    EXPECT_EQ(url_encode("", "/"), "");
    EXPECT_EQ(url_decode("%2f%2F"), "//");
    // `+` is not turned into a space when decoding.
    EXPECT_EQ(url_decode("a+b"), "a+b");
    // Malformed escapes drop the `%` and keep what follows. In "%%41" the first `%` is dropped and
    // "%41" then decodes to A. In "%4g1" the `g` is not hex, so the text stays "4g1".
    EXPECT_EQ(url_decode("%zz"), "zz");
    EXPECT_EQ(url_decode("x%4"), "x4");
    EXPECT_EQ(url_decode("x%"), "x");
    EXPECT_EQ(url_decode("%%41"), "A");
    EXPECT_EQ(url_decode("%00%FF"), "\0\xFF"s);
    EXPECT_EQ(url_decode("%4g1"), "4g1");
}

// The printf format attribute lets the compiler check the arguments against the format string.
int format_into(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int format_into(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // From the expectations below, vformat replaces out's contents and returns the formatted
    // length.
    const int n = kest::detail::vformat(out, format, args);
    va_end(args);
    return n;
}

TEST(Format, FormatsIntoItsOwnBuffer) {
    std::string out;
    EXPECT_EQ(format_into(out, "%d-%s", 42, "ab"), 5);
    EXPECT_EQ(out, "42-ab");
    // An empty result must clear out, which still holds "42-ab" from the previous call.
    EXPECT_EQ(format_into(out, "%s", ""), 0);
    EXPECT_EQ(out, "");
    const std::string big(100000, 'q');
    // Output of 100000 characters plus `<` and `>` gives 100002. The check on the last character
    // catches truncation.
    EXPECT_EQ(format_into(out, "<%s>", big.c_str()), 100002);
    EXPECT_EQ(out.size(), 100002u);
    EXPECT_EQ(out[100001], '>');
}

} // namespace
