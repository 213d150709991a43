// Construction, editing and assignment of kest::string.

#include "kest/string/string.h"
#include "tests/string/expect_error.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using kest::string;
constexpr auto npos = string::npos;

TEST(StringConstruct, FormsAndRanges) {
    const std::string hello = "hello";
    const string khello = "hello";
    EXPECT_EQ(string(), "");
    EXPECT_EQ(string(hello, 1, 3), "ell");
    // A position equal to the size is allowed and gives "".
    EXPECT_EQ(string(hello, 5, npos), "");
    EXPECT_EQ(string(khello, 1, 3), "ell");
    EXPECT_EQ(string(khello, 2), "llo"); // a kest::string with a position
    EXPECT_EQ(string(hello, 2), "he");   // a standard string with a count
    // With a count of npos the standard-string form takes the whole text.
    EXPECT_EQ(string(hello, npos), "hello");
    EXPECT_EQ(string('x'), "x");
    EXPECT_EQ(string("a\0b", 3).size(), 3u);
    // A null pointer with length 0 gives "", while a length of 1 throws (see Errors).
    EXPECT_EQ(string(static_cast<const char*>(nullptr), 0), "");
    const unsigned char bytes[] = {'h', 'i'};
    // A pointer to unsigned char is accepted as bytes.
    EXPECT_EQ(string(bytes, 2), "hi");
    EXPECT_EQ(string(3, 'z'), "zzz");
    EXPECT_EQ(string(std::string_view("view")), "view");
    EXPECT_EQ(string({'a', 'b'}), "ab");
}

TEST(StringConstruct, Errors) {
    const std::string hello = "hello";
    const string khello = "hello";
    // Only a position past the size throws; the message names the standard constructor.
    expect_error<std::out_of_range>([&] { string(hello, 6, npos); },
                                    range_text("basic_string::basic_string", 6, 5));
    expect_error<std::out_of_range>([&] { string(khello, 6); },
                                    range_text("basic_string::basic_string", 6, 5));
    expect_error<std::logic_error>([] { string(static_cast<const char*>(nullptr)); }, null_text);
    expect_error<std::logic_error>([] { string(static_cast<const char*>(nullptr), 1); }, null_text);
    // A count of npos is too large to allocate and ends in the standard library's
    // std::length_error.
    expect_error<std::length_error>([] { string(npos, 'x'); }, "basic_string::_M_create");
}

TEST(StringView, StrIsTheObjectItself) {
    string s = "abc";
    const std::string& view = s.str();
    // str() returns the object itself as its std::string base, so changes through it show in s.
    EXPECT_EQ(static_cast<const void*>(&view), static_cast<const void*>(&s));
    s.str() += "d";
    EXPECT_EQ(s, "abcd");
    std::string& base = s; // no copy
    EXPECT_EQ(&base, &s.str());
}

// Unlike std::string::substr, a start past the end gives "" instead of throwing, and the count is
// clamped.
TEST(StringView, SubstrIsLenient) {
    const string hello = "hello";
    EXPECT_EQ(hello.substr(5), "");
    EXPECT_EQ(hello.substr(npos), "");
    EXPECT_EQ(hello.substr(99, 3), "");
    EXPECT_EQ(hello.substr(2, 100), "llo");
    EXPECT_EQ(hello.substr(1, 2), "el");
}

TEST(StringEdit, Erase) {
    struct Case {
        std::size_t pos, count;
        const char* expected;
    };
    // A position at or past the end leaves the string unchanged instead of throwing, and a count
    // past the end is clamped.
    for (const Case& c : {Case{10, npos, "abc"}, Case{1, npos, "a"}, Case{1, 0, "abc"},
                          Case{1, 1, "ac"}, Case{1, 3, "a"}, Case{3, 1, "abc"}, Case{0, 2, "c"}}) {
        string s = "abc";
        EXPECT_EQ(s.erase(c.pos, c.count), c.expected) << c.pos << "," << c.count;
    }
    string s = "abcd";
    // Erasing by iterator returns an iterator to the character after the erased one.
    EXPECT_EQ(*s.erase(s.begin() + 1), 'c');
    const auto at = s.erase(s.begin() + 1, s.end());
    EXPECT_EQ(at, s.end());
    EXPECT_EQ(s, "a");
    // erase() with no arguments clears the string.
    EXPECT_EQ(string("xy").erase(), "");
}

TEST(StringEdit, InsertAndPrepend) {
    const std::string three = "xyz";
    // A position equal to the size appends.
    EXPECT_EQ(string("abc").insert(3, "d"), "abcd");
    EXPECT_EQ(string("abc").insert(1, three), "axyzbc");
    // The source count is clamped: from index 1 of "xyz" only "yz" is available.
    EXPECT_EQ(string("abc").insert(1, three, 1, 5), "ayzbc");
    // The pointer form with a count inserts only the first two characters.
    EXPECT_EQ(string("abc").insert(0, "12345", 2), "12abc");
    EXPECT_EQ(string("abc").insert(2, 2, '-'), "ab--c");
    string s = "b";
    // The steps are "ab", "<ab", "xyz<ab", "zxyz<ab" (from index 2), "1zxyz<ab" (the first
    // character of "12") and "##1zxyz<ab".
    s.prepend('a')
        .prepend("<")
        .prepend(three)
        .prepend(three, 2, npos)
        .prepend("12", 1)
        .prepend(2, '#');
    EXPECT_EQ(s, "##1zxyz<ab");

    // The message names basic_string::replace for the pointer and standard-string forms and
    // basic_string::insert for the character-count form.
    expect_error<std::out_of_range>([] { string("abc").insert(4, "d"); },
                                    range_text("basic_string::replace", 4, 3));
    expect_error<std::out_of_range>([&] { string("abc").insert(4, three); },
                                    range_text("basic_string::replace", 4, 3));
    expect_error<std::out_of_range>([] { string("abc").insert(4, "d", 1); },
                                    range_text("basic_string::replace", 4, 3));
    expect_error<std::out_of_range>([] { string("abc").insert(4, 1, 'd'); },
                                    range_text("basic_string::insert", 4, 3));
    // The source range is tested first, even when the target position is valid.
    expect_error<std::out_of_range>([&] { string("abc").insert(0, three, 5, 1); },
                                    range_text("basic_string::insert", 5, 3));
    expect_error<std::out_of_range>([&] { string("abc").insert(9, three, 5, 1); },
                                    range_text("basic_string::insert", 5, 3));
    expect_error<std::out_of_range>([&] { string("abc").prepend(three, 4, 1); },
                                    range_text("basic_string::insert", 4, 3));
    expect_error<std::logic_error>(
        [] { string("abc").insert(0, static_cast<const char*>(nullptr)); }, null_text);
}

TEST(StringEdit, Replace) {
    const std::string text = "XYZ";
    EXPECT_EQ(string("abcd").replace(1, 2, text), "aXYZd");
    EXPECT_EQ(string("abcd").replace(1, 2, text, 1, 1), "aYd");
    EXPECT_EQ(string("abcd").replace(1, 2, "123", 2), "a12d");
    // A count of npos replaces up to the end.
    EXPECT_EQ(string("abcd").replace(1, npos, "!"), "a!");
    EXPECT_EQ(string("abcd").replace(0, 1, 3, '*'), "***bcd");
    string s = "abcd";
    EXPECT_EQ(s.replace(s.begin(), s.begin() + 2, text), "XYZcd");
    EXPECT_EQ(s.replace(s.begin(), s.begin() + 3, "12", 1), "1cd");
    EXPECT_EQ(s.replace(s.begin(), s.end(), "new"), "new");
    // An empty iterator range inserts the characters in front.
    EXPECT_EQ(s.replace(s.begin(), s.begin(), 2, '.'), "..new");

    expect_error<std::out_of_range>([&] { string("ab").replace(3, 1, text); },
                                    range_text("basic_string::replace", 3, 2));
    // The source position 4 is past the size 3 of "XYZ", and the sizes in the message are those of
    // the source.
    expect_error<std::out_of_range>([&] { string("ab").replace(0, 1, text, 4, 1); },
                                    range_text("basic_string::replace", 4, 3));
    expect_error<std::out_of_range>([&] { string("ab").replace(3, 1, text, 1, 1); },
                                    range_text("basic_string::replace", 3, 2));
    expect_error<std::out_of_range>([] { string("ab").replace(3, 1, "x"); },
                                    range_text("basic_string::replace", 3, 2));
    expect_error<std::out_of_range>([] { string("ab").replace(3, 1, 2, 'x'); },
                                    range_text("basic_string::replace", 3, 2));
}

TEST(StringEdit, ReplaceAll) {
    struct Case {
        const char *text, *search, *replacement, *expected;
        bool replaced;
    };
    // Matches are found left to right without overlap ("aaa" gives "ba") and inserted text is not
    // searched again ("aa" gives "aaaa"). The result is true whenever a match was found, even when
    // the text comes out the same, as with "xab".
    for (const Case& c : {Case{"aaa", "aa", "b", "ba", true}, Case{"aa", "a", "aa", "aaaa", true},
                          Case{"abc", "x", "y", "abc", false}, Case{"", "a", "b", "", false},
                          Case{"a.b.c", ".", "", "abc", true}, Case{"xab", "ab", "ab", "xab", true},
                          Case{"ab", "abc", "z", "ab", false},
                          // An empty search text matches nothing (it would never end).
                          Case{"abc", "", "z", "abc", false}}) {
        string s = c.text;
        EXPECT_EQ(s.replace_all(c.search, c.replacement), c.replaced) << c.text << " " << c.search;
        EXPECT_EQ(s, c.expected) << c.text << " " << c.search;
    }
    string self = "abab";
    // The search text is the object itself: the whole of it matches once and becomes "x".
    EXPECT_TRUE(self.replace_all(self, string("x")));
    EXPECT_EQ(self, "x");
}

TEST(StringEdit, ReplaceAllIsLinear) {
    // Quadratic in-place replacement takes seconds here; one pass takes milliseconds.
    string s(1 << 20, 'a');
    EXPECT_TRUE(s.replace_all("a", "bc"));
    EXPECT_EQ(s.size(), std::size_t{2} << 20);
    EXPECT_EQ(s.find('a'), npos);
}

TEST(StringEdit, Assign) {
    const std::string text = "hello";
    string s;
    EXPECT_EQ(s.assign(text), "hello");
    EXPECT_EQ(s.assign(text, 1, 2), "el");
    EXPECT_EQ(s.assign("abc", 2), "ab");
    EXPECT_EQ(s.assign("xyz"), "xyz");
    EXPECT_EQ(s.assign(2, 'q'), "qq");
    EXPECT_EQ(s.assign('c'), "c");
    s = text;
    EXPECT_EQ(s, "hello");
    s = "cs";
    EXPECT_EQ(s, "cs");
    s = 'k';
    EXPECT_EQ(s, "k");
    s = std::string("moved");
    EXPECT_EQ(s, "moved");
    // Position 6 is past the size 5 of "hello".
    expect_error<std::out_of_range>([&] { s.assign(text, 6, 1); },
                                    range_text("basic_string::assign", 6, 5));
    expect_error<std::logic_error>([&] { s = static_cast<const char*>(nullptr); }, null_text);
    EXPECT_EQ(s, "moved"); // a failed operation leaves the object as it was
}

TEST(StringEdit, Append) {
    string s = "a";
    s.append(std::string("b")).append("cd", 1).append("e").append('f').append(2, 'g');
    s += std::string("h");
    s += "i";
    s += 'j';
    EXPECT_EQ(s, "abcefgghij");
    volatile std::size_t huge = npos - 3; // not a constant, or the optimiser warns about it
    // npos - 3 is beyond what can be stored, so the standard library throws std::length_error; the
    // string keeps its text, as the check after the throws shows.
    expect_error<std::length_error>([&] { s.append("x", huge); }, "basic_string::append");
    expect_error<std::logic_error>([&] { s.append(static_cast<const char*>(nullptr)); }, null_text);
    expect_error<std::logic_error>([&] { s += static_cast<const char*>(nullptr); }, null_text);
    EXPECT_EQ(s, "abcefgghij");
}

TEST(StringConcatenate, AllForms) {
    const std::string std_text = "yz";
    const string text = "yz";
    // A std::string on the left and a kest::string on the right also concatenate.
    EXPECT_EQ(std_text + string("!"), "yz!");
    EXPECT_EQ(text + std_text, "yzyz");
    EXPECT_EQ(text + text, "yzyz");
    EXPECT_EQ("x" + text, "xyz");
    EXPECT_EQ(text + "x", "yzx");
    EXPECT_EQ('x' + text, "xyz");
    EXPECT_EQ(text + 'x', "yzx");
    EXPECT_EQ(string("a") + "b" + 'c' + text + std_text + std::string("!"), "abcyzyz!");
    // A null pointer on either side of + throws std::logic_error.
    expect_error<std::logic_error>([&] { (void)(static_cast<const char*>(nullptr) + text); },
                                   null_text);
    expect_error<std::logic_error>([&] { (void)(text + static_cast<const char*>(nullptr)); },
                                   null_text);
}

TEST(StringConcatenate, EmbeddedNulsSurvive) {
    const string a("a\0b", 3);
    // Concatenation keeps embedded NULs: 3 + 3 is 6 bytes and 1 + 3 is 4.
    EXPECT_EQ((a + a).size(), 6u);
    EXPECT_EQ(('x' + a).size(), 4u);
}
