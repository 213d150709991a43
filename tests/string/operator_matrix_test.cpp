// Every comparison and concatenation mix must resolve to exactly one overload (an ambiguous call
// fails these requires-expressions) and keep the class. C++20 rewrites a != b, a < b and friends
// from == and <=>, reversed as well, so only the left-hand forms are declared.

#include "kest/string/string.h"

#include <concepts>
#include <gtest/gtest.h>
#include <string>

using kest::string;

namespace {

// All six operators are tried in both operand orders, and each must yield exactly bool, not merely
// something convertible to it.
template <class A, class B>
constexpr bool compares = requires(const A& a, const B& b) {
    { a == b } -> std::same_as<bool>;
    { a != b } -> std::same_as<bool>;
    { a < b } -> std::same_as<bool>;
    { a <= b } -> std::same_as<bool>;
    { a > b } -> std::same_as<bool>;
    { a >= b } -> std::same_as<bool>;
    { b == a } -> std::same_as<bool>;
    { b != a } -> std::same_as<bool>;
    { b < a } -> std::same_as<bool>;
    { b <= a } -> std::same_as<bool>;
    { b > a } -> std::same_as<bool>;
    { b >= a } -> std::same_as<bool>;
};

// static_cast<A&&> keeps each operand's declared value category, so string gives an rvalue and
// const string& an lvalue, and each mix picks its own overload.
template <class A, class B>
constexpr bool joins_to_string = requires(A a, B b) {
    { static_cast<A&&>(a) + static_cast<B&&>(b) } -> std::same_as<string>;
};

} // namespace

static_assert(compares<string, string>);
static_assert(compares<string, std::string>);
static_assert(compares<string, const char*>);
// char[4] is the type of a three-character string literal; char compares with a single character.
static_assert(compares<string, char[4]>);
static_assert(compares<string, char>);

// Both operands as lvalues and as temporaries.
static_assert(joins_to_string<const string&, const string&>);
static_assert(joins_to_string<string, const string&>);
static_assert(joins_to_string<const string&, string>);
static_assert(joins_to_string<string, string>);
static_assert(joins_to_string<const string&, const std::string&>);
static_assert(joins_to_string<string, const std::string&>);
static_assert(joins_to_string<const string&, std::string>);
static_assert(joins_to_string<string, std::string>);
static_assert(joins_to_string<const std::string&, const string&>);
static_assert(joins_to_string<std::string, const string&>);
static_assert(joins_to_string<const std::string&, string>);
static_assert(joins_to_string<std::string, string>);
static_assert(joins_to_string<const char*, const string&>);
static_assert(joins_to_string<const char*, string>);
static_assert(joins_to_string<const string&, const char*>);
static_assert(joins_to_string<string, const char*>);
static_assert(joins_to_string<char, const string&>);
static_assert(joins_to_string<char, string>);
static_assert(joins_to_string<const string&, char>);
static_assert(joins_to_string<string, char>);

// Editing in place keeps the class for chaining.
static_assert(std::same_as<decltype(std::declval<string&>().append("x")), string&>);
static_assert(std::same_as<decltype(std::declval<string&>().insert(0, "x")), string&>);
static_assert(std::same_as<decltype(std::declval<string&>() += 'x'), string&>);
static_assert(std::same_as<decltype(std::declval<string&>() = "x"), string&>);
static_assert(std::same_as<decltype(std::declval<string&>().erase(0, 1)), string&>);
static_assert(std::same_as<decltype(std::declval<string&>().trim()), string&>);

TEST(OperatorMatrix, ResultsAgreeWithTheStandardString) {
    // The samples include the empty string, the prefix pair "a" and "ab", and a byte above 0x7F.
    // std::char_traits<char> orders bytes as unsigned char, so every mix must put that byte after
    // the ASCII letters, as std::string does.
    const char* texts[] = {"", "a", "ab", "b", "\xE9"};
    for (const char* x : texts) {
        for (const char* y : texts) {
            const string a = x, b = y;
            const std::string sa = x, sb = y;
            EXPECT_EQ(a == b, sa == sb);
            EXPECT_EQ(a < b, sa < sb);
            EXPECT_EQ(a < sb, sa < sb);
            EXPECT_EQ(sa < b, sa < sb);
            // a < y has the C string on the right and x < b has it on the left.
            EXPECT_EQ(a < y, sa < sb);
            EXPECT_EQ(x < b, sa < sb);
            EXPECT_EQ(a >= y, sa >= sb);
            EXPECT_EQ(sa != b, sa != sb);
            // Each sum, whatever its operand types, must spell the same bytes as std::string
            // concatenation.
            EXPECT_EQ((a + b).str(), sa + sb);
            EXPECT_EQ((sa + b).str(), sa + sb);
            EXPECT_EQ((x + b).str(), sa + sb);
        }
    }
}
