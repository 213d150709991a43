// parse_int against the C library's strtol family where they agree, and its departures.

#include "kest/string/decimal_to_uchar.h"
#include "kest/string/parse_int.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using kest::parse_int;

namespace {

// Result of one parse: the value, how far the end pointer moved from the start, and errno after
// the call.
template <class T>
struct outcome {
    T value;
    std::ptrdiff_t end;
    int error;
};

template <class T, class CharT>
outcome<T> parse(const CharT* text, unsigned base) {
    const CharT* end = nullptr;
    // errno is cleared first because parse_int only ever sets it, so the captured error belongs to
    // this call.
    errno = 0;
    const T value = parse_int<T>(text, &end, base);
    return {value, end - text, errno};
}

// The C library's answer for T, narrowed the way the C library saturates.
template <class T>
outcome<T> reference(const char* text, int base) {
    char* end = nullptr;
    errno = 0;
    T value;
    if constexpr (std::is_signed_v<T>) {
        // strtoll parses into long long. A result that fits long long but not T is clamped to T's
        // limit with ERANGE, as strtol does at its own limits. If strtoll itself overflows it has
        // already set ERANGE and returned its limit, which is also T's limit for long long.
        const long long wide = std::strtoll(text, &end, base);
        value = static_cast<T>(wide);
        if (wide > std::numeric_limits<T>::max() || wide < std::numeric_limits<T>::min()) {
            errno = ERANGE;
            value = wide < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        }
    } else {
        // Unsigned types never see a minus sign here; every caller passes negative texts only to
        // signed types.
        const unsigned long long wide = std::strtoull(text, &end, base);
        value = static_cast<T>(wide);
        if (wide > std::numeric_limits<T>::max()) {
            errno = ERANGE;
            value = std::numeric_limits<T>::max();
        }
    }
    return {value, end - text, errno};
}

template <class T>
void expect_agrees(const char* text, unsigned base) {
    const auto ours = parse<T>(text, base);
    const auto theirs = reference<T>(text, static_cast<int>(base));
    if (theirs.end == 0) {
        // No number: strtol rewinds the end to the start, we don't (see Departures).
        EXPECT_EQ(ours.value, 0) << '"' << text << "\" base " << base;
        EXPECT_EQ(ours.error, 0) << '"' << text << "\" base " << base;
        return;
    }
    EXPECT_EQ(ours.value, theirs.value) << '"' << text << "\" base " << base;
    EXPECT_EQ(ours.end, theirs.end) << '"' << text << "\" base " << base;
    EXPECT_EQ(ours.error, theirs.error) << '"' << text << "\" base " << base;
}

} // namespace

// Inputs where our routine and the C library agree: numbers with digits, in and out of range.
TEST(ParseInt, AgreesWithTheCLibrary) {
    // The texts cover each kind of white space, a plus sign, every type boundary and one past it,
    // trailing junk, hex and octal prefixes, and letters valid only in high bases. Each one runs
    // in bases 0 (prefix decides), 2, 8, 10, 16 and 36 against all ten integer types.
    const char* unsigned_texts[] = {"0",
                                    "7",
                                    " \t\n\v\f\r42",
                                    "+19",
                                    "255",
                                    "256",
                                    "65535",
                                    "65536",
                                    "4294967295",
                                    "4294967296",
                                    "10000000000",
                                    "18446744073709551615",
                                    "18446744073709551616",
                                    "99999999999999999999999",
                                    "12abc",
                                    "0x1F",
                                    "0x1g",
                                    "017",
                                    "0777",
                                    "zz",
                                    "Zz9",
                                    "1 2"};
    const char* signed_texts[] = {"-1",
                                  "-128",
                                  "-129",
                                  "127",
                                  "128",
                                  "-32768",
                                  "-32769",
                                  "2147483647",
                                  "2147483648",
                                  "-2147483648",
                                  "-2147483649",
                                  "9223372036854775807",
                                  "9223372036854775808",
                                  "-9223372036854775808",
                                  "-9223372036854775809",
                                  "-0",
                                  " -5",
                                  "-0x10",
                                  "-017"};
    for (const unsigned base : {0u, 2u, 8u, 10u, 16u, 36u}) {
        for (const char* text : unsigned_texts) {
            expect_agrees<unsigned char>(text, base);
            expect_agrees<unsigned short>(text, base);
            expect_agrees<unsigned>(text, base);
            expect_agrees<unsigned long>(text, base);
            expect_agrees<unsigned long long>(text, base);
            expect_agrees<signed char>(text, base);
            expect_agrees<short>(text, base);
            expect_agrees<int>(text, base);
            expect_agrees<long>(text, base);
            expect_agrees<long long>(text, base);
        }
        for (const char* text : signed_texts) {
            expect_agrees<signed char>(text, base);
            expect_agrees<short>(text, base);
            expect_agrees<int>(text, base);
            expect_agrees<long>(text, base);
            expect_agrees<long long>(text, base);
        }
    }
}

TEST(ParseInt, AgreesOnRandomDigits) {
    // A fixed seed keeps the 3000 random cases the same on every run.
    std::mt19937_64 random(20261215);
    const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 3000; ++i) {
        // random() % 35 gives 0..34, so base runs from 2 to 36.
        const unsigned base = 2 + static_cast<unsigned>(random() % 35);
        // About a quarter of texts get a minus; each of those and about half of the rest get a
        // leading space.
        std::string text = (random() % 4 == 0) ? "-" : "";
        if (!text.empty() || random() % 2 == 0) {
            text.insert(0, " ");
        }
        // Start with a non-zero digit so no prefix comes into play.
        text += alphabet[1 + random() % (base - 1)];
        for (auto length = random() % 24; length > 0; --length) {
            // Later characters come from all 62, including upper-case letters, so many texts end
            // early at a character beyond the base.
            text += alphabet[random() % 62];
        }
        expect_agrees<long long>(text.c_str(), base);
        expect_agrees<int>(text.c_str(), base);
        expect_agrees<short>(text.c_str(), base);
        // Unsigned types are skipped for negative texts: strtoull negates them, while parse_int
        // refuses a minus sign for unsigned types.
        if (text.find('-') == std::string::npos) {
            expect_agrees<unsigned long long>(text.c_str(), base);
            expect_agrees<unsigned>(text.c_str(), base);
            expect_agrees<unsigned char>(text.c_str(), base);
        }
    }
}

// Where the routines depart from strtol on purpose.
TEST(ParseInt, Departures) {
    struct Case {
        const char* text;
        unsigned base;
        long long value;
        std::ptrdiff_t end;
    };
    // On finding no number, parse_int leaves the end after the white space or sign it passed ("
    // " gives 3, "-" gives 1). Only a lower-case 0x is a prefix, so "0X1F" stops after the 0,
    // while a bare "0x" is consumed whole with value 0. In base 36, "0x1" is a plain number: 33 *
    // 36 + 1 = 1189. Bases 37 and 1 give 0 with end 0, a byte above 0x7F is not white space, and
    // errno stays 0 in every case.
    for (const Case& c : {
             Case{"", 10, 0, 0},
             Case{"   ", 10, 0, 3},
             Case{"-", 10, 0, 1},
             Case{"+", 10, 0, 1},
             Case{"- 5", 10, 0, 1},
             Case{"+-5", 10, 0, 1},
             Case{"0X1F", 0, 0, 1},
             Case{"0X1F", 16, 0, 1},
             Case{"0x", 0, 0, 2},
             Case{"0x", 16, 0, 2},
             Case{"08", 0, 0, 1},
             Case{"0x1F", 0, 31, 4},
             Case{"012", 0, 10, 3},
             Case{"-0x10", 0, -16, 5},
             Case{"0x1g", 16, 1, 3},
             Case{"1F", 16, 31, 2},
             Case{"1f", 16, 31, 2},
             Case{"z", 36, 35, 1},
             Case{"Z", 36, 35, 1},
             Case{"0x1", 36, 1189, 3},
             Case{"12", 37, 0, 0},
             Case{"12", 1, 0, 0},
             Case{"\xA0"
                  "5",
                  10, 0, 0},
             Case{" x", 10, 0, 1},
         }) {
        const auto result = parse<long long>(c.text, c.base);
        EXPECT_EQ(result.value, c.value) << '"' << c.text << "\" base " << c.base;
        EXPECT_EQ(result.end, c.end) << '"' << c.text << "\" base " << c.base;
        EXPECT_EQ(result.error, 0) << '"' << c.text << "\" base " << c.base;
    }
    // An unsigned type refuses a minus sign outright: the end stays before the white space.
    const auto minus = parse<unsigned>("  -5", 10);
    EXPECT_EQ(minus.value, 0u);
    EXPECT_EQ(minus.end, 0);
    EXPECT_EQ(minus.error, 0);
    // The same text in a signed type consumes all four characters.
    const auto signed_minus = parse<int>("  -5", 10);
    EXPECT_EQ(signed_minus.value, -5);
    EXPECT_EQ(signed_minus.end, 4);
    // A negative base through the unsigned parameter is invalid.
    EXPECT_EQ(parse<int>("5", static_cast<unsigned>(-10)).value, 0);
}

TEST(ParseInt, OverflowIsExactAndConsumesEveryDigit) {
    // Digits are consumed even after the value overflows: end is 11, just before the 'x', and the
    // value saturates to the unsigned maximum with ERANGE.
    const auto big = parse<unsigned>("10000000000x", 10);
    EXPECT_EQ(big.value, 4294967295u);
    EXPECT_EQ(big.end, 11);
    EXPECT_EQ(big.error, ERANGE);
    const auto byte = parse<unsigned char>("300", 10);
    EXPECT_EQ(byte.value, 255);
    EXPECT_EQ(byte.error, ERANGE);
    // Base 0 reads 0x170 as hex 368, above 127, so signed char saturates at 127 with ERANGE.
    const auto octal_hex = parse<signed char>("0x170", 0);
    EXPECT_EQ(octal_hex.value, 127);
    EXPECT_EQ(octal_hex.error, ERANGE);
    // The minimum of a signed type parses without error, though its magnitude is one more than the
    // maximum.
    EXPECT_EQ(parse<signed char>("-128", 10).error, 0);
    EXPECT_EQ(parse<signed char>("-128", 10).value, -128);
    EXPECT_EQ(parse<long long>("-9223372036854775808", 10).error, 0);
    // errno is never cleared, only set.
    errno = EINVAL;
    // A null end pointer is allowed.
    EXPECT_EQ(parse_int<int>("12", nullptr, 10), 12);
    EXPECT_EQ(errno, EINVAL);
}

TEST(ParseInt, EndForms) {
    char text[] = "42rest";
    char* end = nullptr;
    // With a char text, a char* end is accepted and lands on 'r', 2 characters in.
    EXPECT_EQ(parse_int<int>(text, &end, 10), 42);
    EXPECT_EQ(end, text + 2);
    EXPECT_EQ(parse_int<int>(text), 42);
    const char* const_end = nullptr;
    // A null text gives 0 and leaves the end pointer null.
    EXPECT_EQ(parse_int<long>(static_cast<const char*>(nullptr), &const_end, 10), 0);
    EXPECT_EQ(const_end, nullptr);
}

TEST(ParseInt, SixteenBitUnits) {
    const char16_t text[] = u" -0x7fffz";
    const char16_t* end = nullptr;
    // Sign, white space and the 0x prefix work in char16_t as in char: -0x7fff is -32767, and the
    // end stops at index 8, before 'z'.
    EXPECT_EQ(parse_int<short>(text, &end, 0), -32767);
    EXPECT_EQ(end, text + 8);
    // U+00A0 is not white space in 16-bit units either, so nothing is consumed and end stays at
    // the start.
    const char16_t wide_space[] = {0x00A0, u'5', 0};
    EXPECT_EQ(parse_int<int>(wide_space, &end, 10), 0);
    EXPECT_EQ(end, wide_space);
    // Units whose low byte is a digit are no digits.
    const char16_t fake_digit[] = {0x0131, 0};
    EXPECT_EQ(parse_int<int>(fake_digit, &end, 10), 0);
    const wchar_t wide[] = L"\t123456789012";
    // wchar_t text goes through the same parser; 123456789012 needs a 64-bit type.
    EXPECT_EQ(parse_int<long long>(wide, nullptr, 10), 123456789012LL);
}

TEST(ParseInt, DecimalToUchar) {
    struct Case {
        const char* text;
        unsigned value;
        int error;
    };
    // decimal_to_uchar reads decimal only: "0x10" stops after the 0. It saturates at 255 with
    // ERANGE, gives 0 for "-7" without an error, and skips leading white space and a plus sign.
    for (const Case& c :
         {Case{"255", 255, 0}, Case{"256", 255, ERANGE}, Case{"300", 255, ERANGE}, Case{"-7", 0, 0},
          Case{" +42abc", 42, 0}, Case{"abc", 0, 0}, Case{"0x10", 0, 0}}) {
        errno = 0;
        EXPECT_EQ(kest::decimal_to_uchar(c.text), c.value) << c.text;
        EXPECT_EQ(errno, c.error) << c.text;
    }
    // The kest::string overload stops at the embedded NUL, so the trailing 3 is not read.
    EXPECT_EQ(kest::decimal_to_uchar(kest::string("12\0"
                                                  "3",
                                                  4)),
              12);
}
