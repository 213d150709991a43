// The shared layer carries the sibling classes: a case-insensitive traits class makes the
// comparisons, searches and replace_all ignore case, and 16-bit units work like bytes.

#include "kest/string/ascii.h"
#include "kest/string/basic_text.h"
#include "kest/string/string.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Traits that compare characters by their lowercase form, so that equality, ordering, prefix and
// suffix tests, set searches and replace_all all treat 'A' and 'a' as the same; eq, lt, compare
// and find must fold the same way or a std::map and a find would disagree about which strings are
// equal.
struct folding_traits : std::char_traits<char> {
    static bool eq(char a, char b) { return kest::ascii::to_lower(a) == kest::ascii::to_lower(b); }
    static bool lt(char a, char b) {
        return kest::ascii::code(kest::ascii::to_lower(a)) <
               kest::ascii::code(kest::ascii::to_lower(b));
    }
    // Returns the difference of the lowercased codes at the first differing position, or 0 when
    // all n match. For "Accept" against "Content-Type" the first pair is 'a' against 'c', which is
    // negative, so "Accept" sorts first whatever the case of the other text.
    static int compare(const char* a, const char* b, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const int d = static_cast<int>(kest::ascii::code(kest::ascii::to_lower(a[i]))) -
                          static_cast<int>(kest::ascii::code(kest::ascii::to_lower(b[i])));
            if (d != 0) {
                return d;
            }
        }
        return 0;
    }
    // Like std::char_traits::find, it returns nullptr when no position within n matches; the match
    // goes through eq, so a search for 'a' also stops at 'A'.
    static const char* find(const char* s, std::size_t n, char c) {
        for (std::size_t i = 0; i < n; ++i) {
            if (eq(s[i], c)) {
                return s + i;
            }
        }
        return nullptr;
    }
};

// Naming folding_string as the third template argument makes basic_text return folding_string from
// its operations, which the static_asserts below check for + and to_upper.
class folding_string : public kest::basic_text<char, folding_traits, folding_string> {
public:
    using basic_text::basic_text;
    using basic_text::operator=;
};

class unit_string : public kest::basic_text<char16_t, std::char_traits<char16_t>, unit_string> {
public:
    using basic_text::basic_text;
    using basic_text::operator=;
};

} // namespace

TEST(SharedLayer, CaseInsensitiveTraits) {
    const folding_string header = "Content-Length";
    EXPECT_TRUE(header == "content-length");
    EXPECT_TRUE(header == folding_string("CONTENT-LENGTH"));
    EXPECT_TRUE(folding_string("a") == 'A');
    EXPECT_FALSE(folding_string("a") == 'b');
    EXPECT_TRUE(folding_string("Accept") < "content-type");
    EXPECT_TRUE(folding_string("Accept") < "Content-Type");
    EXPECT_TRUE(folding_string("clip.mp4").ends_with(".MP4"));
    EXPECT_TRUE(header.starts_with('c'));
    EXPECT_EQ(folding_string("xyzA").find_first_in_set("a"), 3u);
    folding_string text = "ABCabc";
    EXPECT_TRUE(text.replace_all("abc", "x"));
    EXPECT_EQ(text, "xx");
    // All three keys compare equal under folding_traits, so the map keeps only the first pair,
    // {"Host", 1}.
    std::map<folding_string, int> map{{"Host", 1}, {"HOST", 2}, {"host", 3}};
    EXPECT_EQ(map.size(), 1u);
    static_assert(std::is_same_v<decltype(header + "x"), folding_string>);
    static_assert(std::is_same_v<decltype(header.to_upper()), folding_string>);
    // The ordering is weak because two strings that compare equal can still differ in case.
    static_assert(std::is_same_v<decltype(header <=> header), std::weak_ordering>);
    EXPECT_EQ(folding_string(" 42").to_int(), 42);
}

TEST(SharedLayer, SixteenBitUnits) {
    unit_string text = u"  Hello\u00e9 ";
    // trim removes only the surrounding spaces, and it changes text in place: the to_upper result
    // on the next line has no leading spaces.
    EXPECT_EQ(text.trim(), u"Hello\u00e9");
    EXPECT_EQ(text.to_upper(), u"HELLO\u00e9");
    EXPECT_TRUE(unit_string(u"\uff21") > unit_string(u"A"));
    EXPECT_EQ(unit_string(u"0x7f").to_int_hex(), 127);
    EXPECT_EQ(unit_string(u"abc").after(0), u"bc");
    // A null pointer is rejected with std::logic_error instead of being read.
    EXPECT_THROW(unit_string(static_cast<const char16_t*>(nullptr)), std::logic_error);
}
