/*
 * Tests kest::istring, a string whose comparison, equality, ordering, hashing, searching and
 * replacement ignore ASCII letter case while the stored text keeps its case. The tests use it as a
 * key in ordered and hashed maps, and check that embedded NULs and non-ASCII bytes compare
 * exactly. They also check that methods yielding new text return istring and that it mixes with
 * kest::string in comparison, construction, editing and concatenation, with the standard library's
 * exception texts through expect_error. Codecs, splitting and number parsing run on it too, and a
 * concept proves the count-and-character forms of assign and replace are absent.
 */
#include "expect_error.h"
#include "kest/string/istring.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

using namespace std::string_literals;
using kest::istring;

TEST(Istring, HeaderNamesAreOneKey) {
    // std::map operator[] keeps the key it first inserted and updates only the value, so the three
    // spellings share one entry holding 3.
    std::map<istring, int> headers;
    headers["Content-Length"] = 1;
    headers["content-length"] = 2;
    headers["CONTENT-LENGTH"] = 3;
    headers["Accept"] = 4;
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.begin()->first, "accept");
    EXPECT_EQ(headers["Content-Length"], 3);
    EXPECT_LT(istring("Accept"), istring("content-type"));
    EXPECT_LT(istring("Accept"), istring("Content-Type"));
    EXPECT_EQ(istring("Content-Length"), istring("CONTENT-length"));

    // A size of 1 shows the hash ignores case just as equality does.
    std::unordered_map<istring, int> hashed;
    hashed["Host"] = 1;
    hashed["HOST"] = 2;
    hashed["host"] = 3;
    EXPECT_EQ(hashed.size(), 1u);
}

TEST(Istring, EmbeddedNulsAreOrdinaryCharacters) {
    // The s suffix makes std::string literals, so the embedded NUL survives and a length of 3
    // copies past it. a < b because after the matching 'a'/'A' and NUL, 'b' sorts before 'c'.
    const istring a("a\0b"s.c_str(), 3);
    const istring b("A\0c"s.c_str(), 3);
    const istring c("A\0B"s.c_str(), 3);
    EXPECT_NE(a, b);
    EXPECT_LT(a, b);
    EXPECT_EQ(a, c);
    std::set<istring> keys{a, b, c};
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_NE(a.compare(b), 0);
}

TEST(Istring, CharacterTests) {
    EXPECT_EQ(istring("a"), 'A');
    EXPECT_NE(istring("a"), 'b');
    EXPECT_NE(istring("ab"), 'A');
    EXPECT_TRUE(istring("clip.mp4").ends_with(".MP4"));
    EXPECT_TRUE(istring("clip.mp4").starts_with("CLIP"));
    EXPECT_TRUE(istring("Xy").starts_with('x'));
    EXPECT_TRUE(istring("Xy").ends_with('Y'));
    istring text("ABCabc");
    EXPECT_TRUE(text.replace_all(istring("abc"), istring("x")));
    EXPECT_EQ(text.str(), "xx");
    // Set characters match regardless of case: in "xyzAa" the 'A' at index 3 matches the set "a".
    EXPECT_EQ(istring("xyzAa").find_first_in_set(istring("a")), 3u);
    EXPECT_EQ(istring("xyzaA").find_first_in_set(istring("A")), 3u);
    // The opening quote is exact, the closing one ignores case; here with letters.
    EXPECT_EQ(istring("qabQ,x").find_first_in_set(istring(","), 0, true, true, 'q'), 4u);
    // 'Q' does not equal the exact quote 'q', so nothing is quoted and the comma at 3 counts.
    EXPECT_EQ(istring("Qab,q,x").find_first_in_set(istring(","), 0, true, true, 'q'), 3u);
    // Folding only touches ASCII letters.
    EXPECT_NE(istring("\xC9"), istring("\xE9"));
    EXPECT_EQ(istring("a").compare("A"), 0);
    EXPECT_GT(istring("b").compare("A"), 0);
    // With an equal prefix, the longer text compares greater.
    EXPECT_GT(istring("ab").compare("A"), 0);
}

TEST(Istring, DerivedTextKeepsTheClass) {
    const istring text("Hello World");
    // Derived text comes back as istring, not kest::string, so it keeps comparing without regard
    // to case.
    static_assert(std::is_same_v<decltype(text.left(2)), istring>);
    static_assert(std::is_same_v<decltype(text.to_upper()), istring>);
    EXPECT_EQ(text.left(5).view(), "Hello");
    EXPECT_EQ(text.after(5).view(), "World");
    EXPECT_EQ(text.substr(6, 2).view(), "Wo");
    EXPECT_EQ(text.to_lower().view(), "hello world");
    EXPECT_EQ(text.to_upper().view(), "HELLO WORLD");
    istring spaced(" \t x \n");
    EXPECT_EQ(spaced.trim().view(), "x");
}

TEST(Istring, MixesWithKestString) {
    const kest::string plain("Content-Type");
    const istring header("content-type");
    // Comparisons with a kest::string on either side ignore case as well.
    EXPECT_EQ(header.compare(plain), 0);
    EXPECT_TRUE(header == plain);
    EXPECT_FALSE(header != plain);
    EXPECT_TRUE(header <= plain);
    EXPECT_TRUE(istring("a") < kest::string("B"));
    EXPECT_TRUE(istring("c") > kest::string("B"));
    EXPECT_EQ(header.compare(0, 7, kest::string("CONTENT")), 0);

    const istring copy(plain);
    EXPECT_EQ(copy.view(), "Content-Type");
    EXPECT_EQ(istring(plain, 8).view(), "Type");
    EXPECT_EQ(istring(plain, 8, 2).view(), "Ty");
    // Position 13 is past the end of the 12-character source, so construction throws
    // std::out_of_range with the standard basic_string message.
    expect_error<std::out_of_range>([&] { istring x(plain, 13); },
                                    range_text("basic_string::basic_string", 13, 12));

    istring edited("b");
    // prepend, append and insert return the istring for chaining; insert at 3 is the end of "abc".
    edited.prepend(kest::string("a")).append(kest::string("c")).insert(3, kest::string("d"));
    EXPECT_EQ(edited.view(), "abcd");
    edited.replace(0, 1, kest::string("AA"));
    EXPECT_EQ(edited.view(), "AAbcd");
    edited.replace(edited.begin(), edited.begin() + 2, kest::string("z"));
    EXPECT_EQ(edited.view(), "zbcd");
    // Takes 1 character from position 1 of "xyz".
    edited.replace(0, 1, kest::string("xyz"), 1, 1);
    EXPECT_EQ(edited.view(), "ybcd");
    // A count of 5 is more than remains of "123" after position 1, so only "23" is inserted.
    edited.insert(0, kest::string("123"), 1, 5);
    EXPECT_EQ(edited.view(), "23ybcd");
    edited.prepend(kest::string("<>"), 1, 1);
    EXPECT_EQ(edited.view(), ">23ybcd");
    // The message names basic_string::insert even though prepend was called.
    expect_error<std::out_of_range>([&] { edited.prepend(kest::string("ab"), 3, 1); },
                                    range_text("basic_string::insert", 3, 2));
    expect_error<std::out_of_range>([&] { edited.replace(0, 1, kest::string("ab"), 3, 1); },
                                    range_text("basic_string::replace", 3, 2));
    expect_error<std::out_of_range>([&] { edited.assign(kest::string("ab"), 3, 1); },
                                    range_text("basic_string::assign", 3, 2));
    // Assigning a kest::string keeps istring comparison, so "New" equals "NEW".
    edited = kest::string("New");
    EXPECT_EQ(edited, "NEW");
    edited.assign(kest::string("Other"), 1, 2);
    EXPECT_EQ(edited.view(), "th");

    // The sum is an istring whichever side it was on, and the text keeps each operand's own case:
    // "ABcd".
    const auto left = istring("ab") + kest::string("CD");
    const auto right = kest::string("AB") + istring("cd");
    static_assert(std::is_same_v<decltype(left), const istring>);
    static_assert(std::is_same_v<decltype(right), const istring>);
    EXPECT_EQ(left, "abcd");
    EXPECT_EQ(right.view(), "ABcd");

    // str() is a copy of the characters as a std::string; turning it into a kest::string works.
    static_assert(std::is_same_v<decltype(header.str()), std::string>);
    EXPECT_EQ(kest::string(header.str()), kest::string("content-type"));
}

// True if either the count-and-character assign or the matching replace compiles. The asserts
// below require kest::string to have them and istring to lack both.
template <class S>
concept copies_of_character_forms = requires(S s) {
    s.assign(std::size_t{3}, 'a');
}
|| requires(S s) {
    s.replace(std::size_t{0}, std::size_t{1}, std::size_t{3}, 'a');
};
static_assert(!copies_of_character_forms<istring>);
static_assert(copies_of_character_forms<kest::string>);

TEST(Istring, Codecs) {
    // Entity names and the hex marker are read in any case, while encoders keep their fixed case:
    // hex_encode lower and hex_encode_upper upper.
    EXPECT_EQ(istring("&LT;b&Gt;&AMP;").html_unescape().view(), "<b>&");
    EXPECT_EQ(istring("&#X41;&#x42;").html_unescape().view(), "AB");
    EXPECT_EQ(istring("<a&'\">").html_escape().view(), "&lt;a&amp;&apos;&quot;&gt;");
    EXPECT_EQ(istring("a b/c").url_encode(istring("/")).view(), "a%20b/c");
    EXPECT_EQ(istring("a%2fb").url_decode().view(), "a/b");
    EXPECT_EQ(istring("\x01\xAB").hex_encode().view(), "01ab");
    EXPECT_EQ(istring("\x01\xAB").hex_encode_upper().view(), "01AB");
    EXPECT_EQ(istring("abcd").base64_encode(0, true).view(), "YWJjZA==");
    EXPECT_EQ(istring("YWJjZA").base64_decode(0).view(), "abcd");
    EXPECT_EQ(istring("YW Jj ZA").base64_decode_lenient(0).view(), "abcd");
    EXPECT_EQ(istring("YWJjZA==").base64_decode_strict(0, true).view(), "abcd");
    // The same padded input that passes with true is rejected when the second argument is false,
    // with a runtime_error naming kest::string.
    expect_error<std::runtime_error>(
        [] { (void)istring("YWJjZA==").base64_decode_strict(0, false); },
        "kest::string::base64_decode_strict() invalid base64 characters encountered");
    EXPECT_TRUE(istring("\xE2\x82\xAC").is_valid_utf8());
    // A three-byte sequence cut off after two bytes is not valid UTF-8.
    EXPECT_FALSE(istring("\xE2\x82").is_valid_utf8());
    istring formatted("n=");
    // append_format returns the number of characters it added: "42-ab" is 5.
    EXPECT_EQ(formatted.append_format("%d-%s", 42, "ab"), 5);
    EXPECT_EQ(formatted.view(), "n=42-ab");
    EXPECT_EQ(istring("/A/b/../C/./").normalize_path().view(), "/A/C/");
    // The comma inside the double quotes does not split, and the second piece "B" equals "b"
    // without regard to case.
    const std::vector<istring> pieces = istring(R"(a="x,y",B)").split(',');
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].view(), R"(a="x,y")");
    EXPECT_EQ(pieces[1], "b");
    EXPECT_EQ(istring("8080").to_ushort(), 8080);
}

TEST(Istring, ConcatPieces) {
    // Single-byte integer types print as numbers, not characters; the embedded NUL in kest::string
    // keeps all 3 bytes; a null C string throws std::logic_error with the standard
    // null-construction text.
    EXPECT_EQ(istring::concat().view(), "");
    EXPECT_EQ(istring::concat(static_cast<signed char>(-5)).view(), "-5");
    EXPECT_EQ(istring::concat(static_cast<unsigned char>(200)).view(), "200");
    EXPECT_EQ(istring::concat("Host").view(), "Host");
    EXPECT_EQ(istring::concat(kest::string("x\0y"s)).size(), 3u);
    EXPECT_EQ(istring::concat(istring("Q")).view(), "Q");
    expect_error<std::logic_error>([] { (void)istring::concat(static_cast<const char*>(nullptr)); },
                                   null_text);
}

} // namespace
