// The message builder kest::string::concat.

#include "kest/string/string.h"
#include "tests/string/expect_error.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>

using kest::string;

TEST(Concat, PiecesInArgumentOrder) {
    // With no pieces the result is empty.
    EXPECT_EQ(string::concat(), "");
    EXPECT_EQ(string::concat("a", 1, 'b', std::string("c")), "a1bc");
    EXPECT_EQ(string::concat("Login failed, ", 401, ": ", string("denied")),
              "Login failed, 401: denied");
    EXPECT_EQ(
        string::concat("Wrong amount of parameters to kest::sql::", "write::execute",
                       "(). Expected ", 2, ". Recieved: ", 3u, '.'),
        "Wrong amount of parameters to kest::sql::write::execute(). Expected 2. Recieved: 3.");
    // The result type is kest::string, not std::string.
    static_assert(std::is_same_v<decltype(string::concat(1)), string>);
}

TEST(Concat, NumbersAndCharacters) {
    EXPECT_EQ(string::concat(-5), "-5");
    EXPECT_EQ(string::concat(4294967295u), "4294967295");
    EXPECT_EQ(string::concat(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(string::concat(ULLONG_MAX), "18446744073709551615");
    // signed and unsigned char pieces print as numbers, while plain char prints as itself.
    EXPECT_EQ(string::concat(static_cast<signed char>(-1)), "-1");
    EXPECT_EQ(string::concat(static_cast<unsigned char>(255)), "255");
    EXPECT_EQ(string::concat(std::uint8_t{200}), "200");
    EXPECT_EQ(string::concat(static_cast<short>(-32768)), "-32768");
    EXPECT_EQ(string::concat('A'), "A");
    // bool pieces print as words.
    EXPECT_EQ(string::concat(true, false), "truefalse");
    // A NUL char is kept as one character.
    EXPECT_EQ(string::concat('\0').size(), 1u);
}

TEST(Concat, TextsAndPointers) {
    const string nul("a\0b", 3);
    // Texts with a length keep embedded NULs; pointers and literals stop at the first NUL.
    EXPECT_EQ(string::concat(nul), nul);
    EXPECT_EQ(string::concat(std::string("x\0y", 3)).size(), 3u);
    const char* stops = "a\0b";
    EXPECT_EQ(string::concat(stops), "a");
    EXPECT_EQ(string::concat("lit\0eral"), "lit");
    char buffer[8] = "buf";
    char* modifiable = buffer;
    EXPECT_EQ(string::concat(modifiable, buffer), "bufbuf");
    char* null_modifiable = nullptr;
    // A null modifiable pointer adds nothing, while a null const char pointer throws
    // std::logic_error with null_text.
    EXPECT_EQ(string::concat("[", null_modifiable, "]"), "[]");
    char unterminated[3] = {'a', 'b', 'c'};
    // An array without a NUL stops at its end.
    EXPECT_EQ(string::concat(unterminated), "abc");
    expect_error<std::logic_error>(
        [] { (void)string::concat("a", static_cast<const char*>(nullptr)); }, null_text);
}

TEST(Concat, OtherTypesAsAStreamWritesThem) {
    std::ostringstream expected;
    expected << 2.5 << 1e20 << static_cast<const void*>(nullptr);
    // Doubles and pointers come out as std::ostringstream writes them.
    EXPECT_EQ(string::concat(2.5, 1e20, static_cast<const void*>(nullptr)), expected.str());
    enum plain { seven = 7 };
    // An unscoped enum prints its numeric value.
    EXPECT_EQ(string::concat(seven), "7");
}
