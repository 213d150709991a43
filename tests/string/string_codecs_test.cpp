// kest::string's codec, splitting and path members (the routines themselves
// are tested against their references in text_codec_test and binary_text_test).
#include "expect_error.h"
#include "kest/string/string.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace std::string_literals;
using kest::string;

TEST(StringCodecs, Members) {
    EXPECT_EQ(string("\x00\xAB\xFF"s).hex_encode(), "00abff");
    EXPECT_EQ(string("\x00\xAB\xFF"s).hex_encode_upper(), "00ABFF");
    EXPECT_TRUE(string("\xE2\x82\xAC").is_valid_utf8());
    EXPECT_FALSE(string("\xC0\x80").is_valid_utf8());
    EXPECT_EQ(string("<&>\"'").html_escape(), "&lt;&amp;&gt;&quot;&apos;");
    // Only the lowercase named entities and the decimal and lowercase-x hex forms are decoded;
    // "&AMP;" and "&#X41;" pass through unchanged.
    EXPECT_EQ(string("&lt;b&gt;&#65;&#x41;&AMP;&#X41;").html_unescape(), "<b>AA&AMP;&#X41;");
    // '/' and the single byte 0xC3 are escaped too, with uppercase hex digits.
    EXPECT_EQ(string("a b/\xC3").url_encode(), "a%20b%2F%C3");
    // The argument lists characters that are left unescaped.
    EXPECT_EQ(string("a b/").url_encode(string("/")), "a%20b/");
    // A '%' without two hex digits after it is dropped and its following characters are kept; '+'
    // stays '+'.
    EXPECT_EQ(string("%2f+%zz%4").url_decode(), "/+zz4");
    EXPECT_EQ(string("abcd").base64_encode(0, true), "YWJjZA==");
    // The second argument controls whether '=' padding is written.
    EXPECT_EQ(string("abcd").base64_encode(0, false), "YWJjZA");
    // A nonzero first argument changes the output alphabet; here no padding is written either.
    EXPECT_EQ(string("\xFB\xFF").base64_encode(2, false), ".-8");
    EXPECT_EQ(string("YWJjZA").base64_decode(), "abcd");
    // The lenient decoder skips the newline inside the text.
    EXPECT_EQ(string("YWJj\nZA==").base64_decode_lenient(), "abcd");
    EXPECT_EQ(string("YWJjZA==").base64_decode_strict(0, true), "abcd");
    // With the second argument false, the padding counts as invalid and the strict decoder throws.
    expect_error<std::runtime_error>(
        [] { (void)string("YWJjZA==").base64_decode_strict(0, false); },
        "kest::string::base64_decode_strict() invalid base64 characters encountered");
    static_assert(std::is_same_v<decltype(string().url_decode()), string>);
}

TEST(StringCodecs, AppendFormat) {
    string s("x");
    // The return value is the number of characters appended: "42-ab" is 5.
    EXPECT_EQ(s.append_format("%d-%s", 42, "ab"), 5);
    EXPECT_EQ(s, "x42-ab");
    EXPECT_EQ(s.append_format("%s", ""), 0);
    EXPECT_EQ(s, "x42-ab");
}

TEST(StringCodecs, AppendFormatMayReadTheStringItself) {
    // The argument points into the string; growing the string first would leave
    // it dangling (AddressSanitizer reports that read).
    string s(200, 'a');
    // Capacity is shrunk so that the append below has to reallocate.
    s.shrink_to_fit();
    const std::size_t before = s.capacity();
    // 403 is the two 200-character copies plus the three characters "[", "|" and "]".
    EXPECT_EQ(s.append_format("[%s|%s]", s.c_str(), s.c_str()), 403);
    EXPECT_GT(s.capacity(), before);
    EXPECT_EQ(s, string(200, 'a') + "[" + string(200, 'a') + "|" + string(200, 'a') + "]");
}

TEST(StringCodecs, SplitAndNormalizePath) {
    // The empty piece between ",," is dropped and the quoted comma stays in the first piece.
    const std::vector<string> pieces = string(R"(k="x,y",,b)").split(',');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], R"(k="x,y")");
    EXPECT_EQ(pieces[1], "b");
    // The single-quoted "'b;c'" is one piece, giving "a", "'b;c'" and "d".
    EXPECT_EQ(string("a;'b;c';d").split(';', '\'').size(), 3u);
    EXPECT_TRUE(string(",,").split(',').empty());
    const string path("/a/b/../c/./d//");
    EXPECT_EQ(path.normalize_path(), "/a/c/d/");
    // normalize_path returns a new string and leaves path unchanged.
    EXPECT_EQ(path, "/a/b/../c/./d//");
    EXPECT_EQ(string("..").normalize_path(), "../");
}

} // namespace
