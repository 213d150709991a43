/*
 * Tests kest::detail::split and kest::detail::normalize_path, through two thin wrappers that give
 * split a comma delimiter and a double-quote quote by default. Split is checked against a table of
 * inputs covering empty pieces, quoted sections and unclosed quotes. Path normalization is checked
 * against its own table, then against a local reference that follows the dot-segment removal steps
 * of RFC 3986. The comparison runs on 5000 random absolute paths built from a fixed seed, so every
 * run makes the same paths.
 */
#include "kest/string/path.h"
#include "kest/string/split.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Thin wrapper so the table below can leave out the delimiter and quote.
Pieces split(std::string_view text, char delimiter = ',', char quote = '"') {
    return kest::detail::split<std::string>(text, delimiter, quote);
}

std::string normalize(std::string_view path) {
    return kest::detail::normalize_path(path);
}

TEST(Split, Pieces) {
    struct Case {
        std::string text;
        Pieces pieces;
    };
    // Empty pieces are dropped, spaces are kept, a quoted section keeps its delimiters and its
    // quote characters inside the piece, and an unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"", {}},
        {",,,", {}},
        {"a,b", {"a", "b"}},
        {",a,,b,", {"a", "b"}},
        {R"(k="x,y",b)", {R"(k="x,y")", "b"}},
        {R"("x,y",b)", {R"("x,y")", "b"}},
        {R"(a,"x,y)", {"a", R"("x,y)"}},
        {" a , b ", {" a ", " b "}},
        {R"(a\",b)", {R"(a\",b)"}}, // no escape character: the quote opens a section
        {R"(a"b"c"d,e"f,g)", {R"(a"b"c"d,e"f)", "g"}},
        {R"("",x)", {R"("")", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text), c.pieces) << c.text;
    // Delimiter and quote the same: the quote reading wins.
    EXPECT_EQ(split("a,b,c", ',', ','), (Pieces{"a,b,c"}));
    // A quote character that never appears leaves plain splitting on the delimiter.
    EXPECT_EQ(split("a;b", ';', '\''), (Pieces{"a", "b"}));
}

TEST(NormalizePath, Table) {
    struct Case {
        std::string in, out;
    };
    // Repeated slashes collapse and "." segments vanish. A ".." drops the segment before it, and
    // at the root it is dropped. A leading ".." of a relative path is kept and gets a trailing
    // slash. Backslashes are not separators, and names that merely begin with dots are kept.
    const Case cases[] = {
        {"", ""},
        {"/", "/"},
        {"///", "/"},
        {"a//b", "a/b"},
        {"./a", "a"},
        {"a/./b", "a/b"},
        {"a/", "a/"},
        {"a/./", "a/"},
        {"//a//", "/a/"},
        {"a/b/../c", "a/c"},
        {"a/b/..", "a/"},
        {"a/b/../", "a/"},
        {"a/b/.", "a/b/"},
        {"a/..", ""},
        {".", ""},
        {"/a/..", "/"},
        {"/..", "/"},
        {"/.", "/"},
        {"/../a", "/a"},
        {"..", "../"},
        {"../../a", "../../a"},
        {"a/../..", "../"},
        {"../a/..", "../"},
        {"a\\..\\b", "a\\..\\b"},
        {"/a/b/c", "/a/b/c"},
        {"/a/.b/..c", "/a/.b/..c"},
        {"../..", "../../"},
        {"a/../../b/", "../b/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize(c.in), c.out) << c.in;
}

// remove_dot_segments, written from RFC 3986 section 5.2.4.
std::string rfc_remove_dot_segments(std::string input) {
    std::string output;
    // True when input begins with p: rfind from position 0 can only match at 0.
    const auto starts = [&](const char* p) { return input.rfind(p, 0) == 0; };
    // Erases output from its last slash, or all of it when it has no slash, so "/a/b" becomes
    // "/a".
    const auto drop_last_segment = [&] {
        const auto slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (starts("../")) {
            input.erase(0, 3);
        } else if (starts("./")) {
            input.erase(0, 2);
        } else if (starts("/./")) {
            // Erasing two characters of "/./" leaves the "/" in front of the input.
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (starts("/../")) {
            // Erasing three characters of "/../" leaves "/" in front, and then the last output
            // segment is dropped.
            input.erase(0, 3);
            drop_last_segment();
        } else if (input == "/..") {
            input = "/";
            drop_last_segment();
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // The search starts at 1 so that the leading slash stays with its segment. For "/a/b",
            // next is 2 and "/a" moves to output; when no slash follows, next is npos, the whole
            // rest moves, and erase(0, npos) empties input.
            const auto next = input.find('/', 1);
            output += input.substr(0, next);
            input.erase(0, next);
        }
    }
    return output;
}

TEST(NormalizePath, AgreesWithRfc3986OnAbsolutePaths) {
    // They agree on absolute paths without empty segments; elsewhere (repeated
    // slashes, leading ".." of relative paths) the rules above differ on purpose.
    std::mt19937 rng(5);
    const char* segments[] = {"a", "b", ".", "..", "c.d", "..e", ".f"};
    for (int round = 0; round < 5000; ++round) {
        std::string path;
        // Each path gets one to seven segments, each with a leading slash, and a third of them get
        // a trailing slash.
        const int count = 1 + static_cast<int>(rng() % 7);
        for (int i = 0; i < count; ++i)
            path += std::string("/") + segments[rng() % std::size(segments)];
        if (rng() % 3 == 0)
            path += "/";
        ASSERT_EQ(normalize(path), rfc_remove_dot_segments(path)) << path;
    }
    EXPECT_EQ(rfc_remove_dot_segments("/a/b/c/./../../g"), "/a/g");
    EXPECT_EQ(normalize("/a/b/c/./../../g"), "/a/g");
}

} // namespace
