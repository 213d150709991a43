// The integer conversions of kest::string.

#include "kest/string/string.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using kest::string;

TEST(StringConversion, DecimalMembers) {
    // Overflow is reported through errno; it is cleared before each check so that ERANGE can be
    // traced to the call under test.
    errno = 0;
    EXPECT_EQ(string("18446744073709551615").to_uint64(), UINT64_MAX);
    EXPECT_EQ(errno, 0);
    // Overflow saturates at the maximum value and sets ERANGE.
    EXPECT_EQ(string("18446744073709551616").to_uint64(), UINT64_MAX);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    // to_ushort clamps to the unsigned short range.
    EXPECT_EQ(string("65536").to_ushort(), 65535);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    const string port = "8080x";
    const char* end = nullptr;
    // end is set to the first character that was not read, the 'x' at index 4.
    EXPECT_EQ(port.to_ushort(&end, 10), 8080);
    EXPECT_EQ(end, port.c_str() + 4);
    EXPECT_EQ(string("-2147483648").to_int(), INT32_MIN);
    EXPECT_EQ(errno, 0);
    // A negative number read as unsigned gives 0.
    EXPECT_EQ(string("-1").to_uint(), 0u);
    EXPECT_EQ(string("-9223372036854775808").to_int64(), INT64_MIN);
    // Leading whitespace is skipped.
    EXPECT_EQ(string(" 12").to_llong(), 12);
    EXPECT_EQ(string("12\0"
                     "34",
                     5)
                  .to_int(),
              12); // the NUL ends the number
    EXPECT_EQ(errno, 0);
}

TEST(StringConversion, EachSuffixKeepsItsOwnWidth) {
    // Each conversion keeps to the range of its own return type: 2^32 fits the 64-bit forms and
    // saturates the 32-bit ones.
    const string big = "4294967296"; // 2^32
    errno = 0;
    EXPECT_EQ(big.to_long(), 4294967296L);
    EXPECT_EQ(big.to_ulong(), 4294967296UL);
    EXPECT_EQ(big.to_int64(), 4294967296LL);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(big.to_int32(), INT32_MAX);
    EXPECT_EQ(big.to_uint32(), UINT32_MAX);
    EXPECT_EQ(big.to_int(), INT32_MAX);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    // Values below and above the range clamp to its ends: -128, 255 and 32767.
    EXPECT_EQ(string("-129").to_schar(), -128);
    EXPECT_EQ(string("256").to_uchar(), 255);
    EXPECT_EQ(string("40000").to_short(), 32767);
    EXPECT_EQ(string("18446744073709551616").to_ullong(), UINT64_MAX);
    static_assert(std::is_same_v<decltype(big.to_int32()), std::int32_t>);
    static_assert(std::is_same_v<decltype(big.to_uint64_hex()), std::uint64_t>);
    static_assert(std::is_same_v<decltype(big.to_schar()), signed char>);
}

TEST(StringConversion, HexMembers) {
    EXPECT_EQ(string("ff").to_int_hex(), 255);
    EXPECT_EQ(string("0xff").to_int_hex(), 255);
    // Only a lowercase "0x" prefix is taken, so "0Xff" gives 0.
    EXPECT_EQ(string("0Xff").to_int_hex(), 0);
    EXPECT_EQ(string("0xff").to_int(nullptr, 16), 255);
    // Base 0 picks the base from the prefix.
    EXPECT_EQ(string("0xff").to_int(nullptr, 0), 255);
    const string minus_one = "-1";
    const string sixteen_f = "ffffffffffffffff";
    errno = 0;
    EXPECT_EQ(minus_one.to_int64_hex(), -1);
    EXPECT_EQ(minus_one.to_llong(nullptr, 16), -1);
    // to_llong_hex reads through the unsigned 64-bit routine.
    EXPECT_EQ(minus_one.to_llong_hex(), 0);
    // Sixteen hex 'f's fill 64 bits, and the bit pattern comes back as -1 without ERANGE.
    EXPECT_EQ(sixteen_f.to_llong_hex(), -1);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(string("8000000000000000").to_llong_hex(), INT64_MIN);
    EXPECT_EQ(errno, 0);
    // to_int64_hex reads a signed number, so the same text overflows, saturates at INT64_MAX and
    // sets ERANGE.
    EXPECT_EQ(sixteen_f.to_int64_hex(), INT64_MAX);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    // Seventeen hex digits overflow even the unsigned read, which saturates at UINT64_MAX; that
    // bit pattern comes back as -1, with ERANGE.
    EXPECT_EQ(string("10000000000000000").to_llong_hex(), -1);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(string("-1").to_uint64_hex(), 0u);
    EXPECT_EQ(errno, 0);
}

TEST(StringConversion, InvalidBaseLeavesErrnoAlone) {
    const string text = "99999999999999999999";
    // For each of the bases 1, 37 and -1 the result is 0, end stays at the start and errno is left
    // untouched.
    for (const int base : {1, 37, -1}) {
        errno = 0;
        const char* end = nullptr;
        EXPECT_EQ(text.to_int(&end, base), 0);
        EXPECT_EQ(text.to_ullong(nullptr, base), 0u);
        EXPECT_EQ(end, text.c_str());
        EXPECT_EQ(errno, 0);
    }
}

TEST(StringConversion, StaticFunctions) {
    EXPECT_EQ(string::to_int("42"), 42);
    EXPECT_EQ(string::to_int("0x2A", nullptr, 0), 42);
    EXPECT_EQ(string::to_int_hex("2a"), 42);
    char text[] = "17 rest";
    char* end = nullptr;
    // "17" in octal is 15, and end stops at the space, text + 2.
    EXPECT_EQ(string::to_ushort(text, &end, 8), 15);
    EXPECT_EQ(end, text + 2);
    // The second set, told apart by its const end pointer.
    const char* const_end = nullptr;
    EXPECT_EQ(string::to_uint64("123x", &const_end, 10u), 123u);
    EXPECT_EQ(*const_end, 'x');
    // "-10" in hex is -16.
    EXPECT_EQ(string::to_int64_hex("-10", &const_end), -16);
    // Unlike the member, the static to_llong_hex reads a signed number.
    EXPECT_EQ(string::to_llong_hex("-1"), -1);
    // The static form returns 0 for a null pointer instead of throwing.
    EXPECT_EQ(string::to_int(static_cast<const char*>(nullptr)), 0);
    // A member call with a bare nullptr end never picks a static function.
    EXPECT_EQ(string("9").to_int(nullptr), 9);
    EXPECT_EQ(string("9").to_int_hex(nullptr), 9);
}
