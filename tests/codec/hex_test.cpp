/*
 * Tests the kest hex helpers: encoding bytes as upper- or lower-case text, the digit lookup for
 * characters of any width, and the decimal and hex integer parsers, whose values and errno follow
 * the C strto* functions. errno is reset or preset before each call so the tests see exactly what
 * the wrappers write.
 */
#include "kest/codec/hex.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Hex, EncodesBothCases) {
    const unsigned char bytes[] = {0x00, 0xAB, 0xFF};
    char out[8];
    // The '#' fill shows which chars the encoder wrote: two digits per byte and a terminating NUL,
    // so three bytes use seven of the eight chars.
    std::fill(std::begin(out), std::end(out), '#');
    kest::hex_encode_upper(out, bytes, 3);
    EXPECT_EQ(std::string(out, 7), std::string("00ABFF\0#", 7));
    kest::hex_encode_lower(out, bytes, 3);
    EXPECT_STREQ(out, "00abff");
    out[0] = '#';
    // Zero bytes still writes the terminating NUL.
    kest::hex_encode_lower(out, bytes, 0);
    EXPECT_EQ(out[0], '\0');
}

TEST(Hex, DigitTable) {
    for (int c = 0; c < 256; ++c) {
        // 255 marks a character that is not a hex digit; the loop checks all 256 byte values
        // against this rule.
        int expected = 255;
        if (c >= '0' && c <= '9') {
            expected = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            expected = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            expected = c - 'A' + 10;
        }
        EXPECT_EQ(kest::hex_digit_value(c), expected) << c;
    }
    // Signed chars and wider characters: only the low 8 bits count.
    EXPECT_EQ(kest::hex_digit_value(static_cast<char>(0xE9)), 255);
    EXPECT_EQ(kest::hex_digit_value(u'a'), 10);
    EXPECT_EQ(kest::hex_digit_value(0x141), 10); // low byte 0x41 is "A"
    // 0x13A has low byte 0x3A, the ':' just after '9', so it is not a digit.
    EXPECT_EQ(kest::hex_digit_value(0x130 + 0x0A), 255);
    EXPECT_EQ(kest::hex_digit_value(char32_t{0x100 + 'c'}), 12);
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(kest::hex_digit_upper(static_cast<char>(v)), "0123456789ABCDEF"[v]);
        // Only the low four bits select the digit, so v | 0xF0 gives the same character as v.
        EXPECT_EQ(kest::hex_digit_upper(static_cast<char>(v | 0xF0)), "0123456789ABCDEF"[v]);
    }
}

// Values follow strtoul/strtol with 32-bit longs and strtoumax/strtoimax, as C defines them.
TEST(Hex, IntegerWrappers) {
    // Decimal u32 and u64, hex i32 and i64, hex u32 and u64; each result is widened to int64_t so
    // one field holds every expected value.
    enum Kind { u32, u64, hi32, hi64, hu32, hu64 };
    struct Case {
        Kind kind;
        const char* text;
        std::int64_t value; // bit pattern for the unsigned 64-bit kinds
        bool range_error;
    } cases[] = {
        {u64, "18446744073709551615", -1, false},
        {u64, "18446744073709551616", -1, true},
        {u64, "  42abc", 42, false},
        {u64, "abc", 0, false},
        {u64, "-1", -1, false},
        {u64, "+7", 7, false},
        {u32, "4294967295", 4294967295, false},
        {u32, "4294967296", 4294967295, true},
        {u32, "99999999999999999999999", 4294967295, true},
        {u32, "-1", 4294967295, false},
        {u32, "-4294967295", 1, false},
        {u32, "-4294967296", 4294967295, true},
        {u32, "\t\n 12 3", 12, false},
        {u32, "0x10", 0, false},
        {hi32, "0x7fffffff", 2147483647, false},
        {hi32, "80000000", 2147483647, true},
        {hi32, "-1", -1, false},
        {hi32, "-80000000", INT32_MIN, false},
        {hi32, "-80000001", INT32_MIN, true},
        {hi32, "0XaBcD", 0xABCD, false},
        {hi32, "x1", 0, false},
        {hi32, "fffffffffffffffffffff", 2147483647, true},
        {hi64, "7fffffffffffffff", INT64_MAX, false},
        {hi64, "8000000000000000", INT64_MAX, true},
        {hi64, "-8000000000000001", INT64_MIN, true},
        {hu32, "ffffffff", 4294967295, false},
        {hu32, "100000000", 4294967295, true},
        {hu32, "-0x1", 4294967295, false},
        {hu32, "DeadBeefz", 0xDEADBEEF, false},
        {hu64, "0xffffffffffffffff", -1, false},
        {hu64, "10000000000000000", -1, true},
        {hu64, "-2", -2, false},
    };
    // Overflow saturates at the type's limit and sets ERANGE; a leading minus on an unsigned kind
    // negates modulo the width, so "-4294967295" as u32 gives 1; parsing stops at the first
    // character that is not a digit, so "0x10" read as decimal gives 0; hex accepts an optional 0x
    // or 0X prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared so errno afterwards reflects only this call's range error.
        errno = 0;
        std::int64_t got = 0;
        switch (c.kind) {
        case u32:
            got = kest::parse_u32(c.text);
            break;
        case u64:
            got = static_cast<std::int64_t>(kest::parse_u64(c.text));
            break;
        case hi32:
            got = kest::parse_hex_i32(c.text);
            break;
        case hi64:
            got = kest::parse_hex_i64(c.text);
            break;
        case hu32:
            got = kest::parse_hex_u32(c.text);
            break;
        case hu64:
            got = static_cast<std::int64_t>(kest::parse_hex_u64(c.text));
            break;
        }
        EXPECT_EQ(got, c.value);
        EXPECT_EQ(errno, c.range_error ? ERANGE : 0);
    }
}

TEST(Hex, WrappersNeverClearErrno) {
    // EBADF is a preset no parse sets, so it must still be there after three successful calls.
    errno = EBADF;
    EXPECT_EQ(kest::parse_u32("12"), 12u);
    EXPECT_EQ(kest::parse_hex_i32("7f"), 127);
    EXPECT_EQ(kest::parse_hex_u64("7f"), 127u);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
