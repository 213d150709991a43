// Comparison, search, case, trimming and streaming of kest::string.

#include "kest/string/string.h"
#include "tests/string/expect_error.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

using kest::string;
constexpr auto npos = string::npos;

// Bytes are compared as unsigned values, so 0xE9 is greater than 'z' in every comparison form.
TEST(StringCompare, UnsignedByteOrder) {
    const string e9("\xE9");
    EXPECT_LT(string("abc"), string("abd"));
    EXPECT_LT(string("ab"), string("abc"));
    EXPECT_LT(string(), string("a"));
    EXPECT_GT(e9, string("z"));
    EXPECT_GT(e9, "z");
    EXPECT_GT(e9, 'z');
    EXPECT_GT(e9.compare("z"), 0);
    EXPECT_LT(string("a").compare(std::string("b")), 0);
    EXPECT_EQ(string("abc").compare("abc"), 0);
    EXPECT_GT(string("abc").compare("ab"), 0);
    // The embedded NUL is part of the size, so the three-byte string is longer than "a" and
    // compares greater.
    const string with_nul("a\0b", 3);
    EXPECT_NE(with_nul, string("a"));
    EXPECT_GT(with_nul, string("a"));
}

TEST(StringCompare, AgainstCharacters) {
    const string nul(1, '\0');
    EXPECT_TRUE(nul == '\0');
    EXPECT_TRUE(string("a") == 'a');
    EXPECT_TRUE(string("ab") != 'a');
    EXPECT_TRUE(string() != 'a');
    // Ordering compares with the C string made of the character, so NUL is the empty text.
    for (const string& s : {string(), nul, string("a"), string("\xFF")}) {
        EXPECT_TRUE(s >= '\0');
        EXPECT_EQ(s <= '\0', s.empty());
        EXPECT_FALSE(s < '\0');
    }
    EXPECT_TRUE(string("a") < 'b');
    EXPECT_TRUE(string("ab") > 'a');
    EXPECT_TRUE(string("a") <= 'a');
}

TEST(StringCompare, PositionalForms) {
    const string abc = "abc";
    // A position equal to the size is allowed and gives an empty range, and a count past the end
    // is clamped, as in (1, 5).
    EXPECT_EQ(abc.compare(3, 1, ""), 0);
    EXPECT_EQ(abc.compare(1, 5, std::string("bc")), 0);
    EXPECT_EQ(abc.compare(1, 1, "b"), 0);
    // Only a position beyond the size throws, with the standard library's message.
    expect_error<std::out_of_range>([&] { (void)abc.compare(4, 1, "x"); },
                                    range_text("basic_string::compare", 4, 3));
    expect_error<std::out_of_range>([&] { (void)abc.compare(4, 1, std::string("x")); },
                                    range_text("basic_string::compare", 4, 3));
    // Each null pointer is rejected with std::logic_error instead of being read.
    expect_error<std::logic_error>([&] { (void)abc.compare(static_cast<const char*>(nullptr)); },
                                   null_text);
    expect_error<std::logic_error>([&] { (void)(abc == static_cast<const char*>(nullptr)); },
                                   null_text);
    expect_error<std::logic_error>([&] { (void)abc.find(static_cast<const char*>(nullptr)); },
                                   null_text);
}

TEST(StringCompare, MapKeyOrder) {
    // Keys go in unsigned byte order: "" first and 0xE9 last.
    std::map<string, int> map{{"b", 2}, {"a", 1}, {string("\xE9"), 3}, {"", 0}};
    std::string keys;
    for (const auto& [key, value] : map) {
        keys += key.str() + ",";
    }
    EXPECT_EQ(keys, ",a,b,\xE9,");
    // count accepts the string literal and finds the "a" key.
    EXPECT_EQ(map.count("a"), 1u);
}

TEST(StringSearch, FindFirstInSet) {
    // Positions: the semicolons are at 3, 9 and 12, and 9 lies inside the quotes at 7 and 11.
    const string text = "a=1; b=\"x;y\"; c";
    ASSERT_EQ(text.size(), 15u);
    const string semicolon = ";";
    // The third argument true looks for characters in the set; the fourth true skips quoted
    // sections, so a search from 4 passes the quoted ';' at 9 and returns 12.
    EXPECT_EQ(text.find_first_in_set(semicolon, 0, true, true, '"'), 3u);
    EXPECT_EQ(text.find_first_in_set(semicolon, 4, true, true, '"'), 12u);
    // With the fourth argument false quotes are ordinary characters, so the ';' at 9 is found.
    EXPECT_EQ(text.find_first_in_set(semicolon, 4, true, false, '"'), 9u);
    // A start past the end gives npos.
    EXPECT_EQ(text.find_first_in_set(semicolon, 99, true, false, '"'), npos);
    // With the third argument false the search looks for the first character not in the set: index
    // 2.
    EXPECT_EQ(string("  x").find_first_in_set(" ", 0, false, false, '"'), 2u);
    EXPECT_EQ(string().find_first_in_set(" ", 0, false, false, '"'), npos);
    // The quote is never returned, even when it is in the set; an unclosed quote gives npos.
    EXPECT_EQ(string("a\"b\"c").find_first_in_set("\"c", 0, true, true, '"'), 4u);
    EXPECT_EQ(string("a\";b").find_first_in_set(";", 0, true, true, '"'), npos);
}

TEST(StringSearch, PrefixAndSuffix) {
    const string abc = "abc";
    EXPECT_TRUE(abc.ends_with("bc"));
    EXPECT_FALSE(string("c").ends_with("bc"));
    EXPECT_TRUE(abc.starts_with(""));
    EXPECT_TRUE(abc.ends_with(""));
    EXPECT_TRUE(abc.starts_with("ab"));
    EXPECT_FALSE(abc.starts_with("abcd"));
    EXPECT_TRUE(abc.starts_with('a'));
    EXPECT_TRUE(abc.ends_with('c'));
    // The empty string neither starts nor ends with '\0'.
    EXPECT_FALSE(string().starts_with('\0'));
    EXPECT_FALSE(string().ends_with('\0'));
    EXPECT_TRUE(abc.starts_with(std::string("ab"))); // the standard form stays visible
    expect_error<std::logic_error>(
        [&] { (void)abc.starts_with(static_cast<const char*>(nullptr)); }, null_text);
    expect_error<std::logic_error>([&] { (void)abc.ends_with(static_cast<const char*>(nullptr)); },
                                   null_text);
}

TEST(StringDerived, LeftAfterCaseReverse) {
    const string abc = "abc";
    EXPECT_EQ(abc.left(2), "ab");
    EXPECT_EQ(abc.left(10), "abc");
    // left clamps its count to the size.
    EXPECT_EQ(abc.left(npos), "abc");
    EXPECT_EQ(string().left(3), "");
    // after(i) returns the text after position i, without the character at i; positions at or past
    // the last one give "".
    EXPECT_EQ(abc.after(0), "bc");
    EXPECT_EQ(abc.after(2), "");
    EXPECT_EQ(abc.after(npos), "");
    EXPECT_EQ(abc.after(7), "");
    // Only ASCII letters change case; 0xE9 and 0xC9 stay as they are.
    EXPECT_EQ(string("a\xE9z").to_upper(), "A\xE9Z");
    EXPECT_EQ(string("Hello, WORLD \xC9").to_lower(), "hello, world \xC9");
    EXPECT_EQ(abc.reverse(), "cba");
    EXPECT_EQ(string().reverse(), "");
}

TEST(StringEdit, TrimAndChop) {
    struct Case {
        const char *text, *ltrim, *rtrim, *trim;
    };
    // Space, \t, \n, \v, \f and \r are trimmed; 0xA0 is not.
    for (const Case& c : {Case{"\ta b\n ", "a b\n ", "\ta b", "a b"}, Case{"    ", "", "", ""},
                          Case{"", "", "", ""}, Case{"\f\v\rx", "x", "\f\v\rx", "x"},
                          Case{"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"}}) {
        string l = c.text, r = c.text, t = c.text;
        EXPECT_EQ(l.ltrim(), c.ltrim);
        EXPECT_EQ(r.rtrim(), c.rtrim);
        EXPECT_EQ(t.trim(), c.trim);
    }
    for (const auto& [count, expected] :
         {std::pair<std::size_t, const char*>{1, "ab"}, {3, ""}, {5, ""}, {0, "abc"}}) {
        string s = "abc";
        EXPECT_EQ(s.chop(count), expected);
    }
}

// The width applies only to the first insertion and is then reset, so "ab" is padded to six with
// '.' and "c" is not padded.
TEST(StringStream, WidthFillAndReset) {
    std::ostringstream out;
    out.width(6);
    out.fill('.');
    out << std::left << string("ab") << string("c");
    EXPECT_EQ(out.str(), "ab....c");
    std::ostringstream nul;
    // All three bytes are written, the NUL included.
    nul << string("a\0b", 3);
    EXPECT_EQ(nul.str().size(), 3u);
}
