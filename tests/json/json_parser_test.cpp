/*
 * Runs json_parse over the texts it accepts, its number forms, its error reports, its string
 * escapes and its nesting limit, and checks that numbers written by json_to_string parse back
 * unchanged. Each failure is observed through json_parse_error, whose message names the problem
 * and whose rest holds the unread input from the point where parsing stopped. The locale test
 * changes the process-wide LC_NUMERIC setting, so anything else reading numbers at the same moment
 * would see the decimal-comma locale.
 */
#include "kest/json/json_parser.h"
#include "kest/json/json_writer.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using kest::json_parse;
using kest::json_parse_error;
using kest::json_type;
using kest::json_value;

// One expected failure: the input, the exact message, and the rest that should be reported, which
// is empty when the text ended early.
struct error_case {
    std::string text, message, rest;
};

// A successful parse fails the test. An exception other than json_parse_error escapes the try, and
// gtest reports that as a failure too.
void expect_error(const error_case& c) {
    try {
        json_parse(c.text);
        ADD_FAILURE() << "no error for " << c.text;
    } catch (const json_parse_error& e) {
        EXPECT_EQ(e.message, c.message) << c.text;
        EXPECT_EQ(e.rest, c.rest) << c.text;
    }
}

// A text with no value at all, even one holding only white space, including \f and \v, reads as
// null, exactly like the literal null.
TEST(JsonParser, EmptyAndBlankTextsAreNull) {
    for (const char* text : {"", "  \n\t\r\f\v", "null", " null "}) {
        const json_value v = json_parse(text);
        EXPECT_EQ(v.type, json_type::null) << text;
        // A null value carries no payload at all, not an empty one.
        EXPECT_EQ(v.payload, nullptr);
    }
}

TEST(JsonParser, ScalarsAndContainers) {
    EXPECT_EQ(json_parse(" 42 ").as_number(), 42);
    EXPECT_TRUE(json_parse("true").as_boolean());
    EXPECT_FALSE(json_parse("false").as_boolean());
    EXPECT_EQ(json_parse("\"x\"").as_string(), "x");
    const json_value array = json_parse("[1, 2]");
    ASSERT_EQ(array.as_array().size(), 2u);
    EXPECT_EQ(array.as_array()[1].as_number(), 2);
    // Duplicate keys collapse into one member, so the object holds a and b only: two members, not
    // three.
    const json_value object = json_parse(R"({"a":1,"a":2, "b" : [ ] })");
    EXPECT_EQ(object.as_object().size(), 2u);
    EXPECT_EQ(object.find("a")->as_number(), 2); // the last duplicate wins
    EXPECT_TRUE(object.find("b")->as_array().empty());
}

// The long double literals include values outside double's range, such as 1e400, so these cases
// check both the range and the precision of what is read.
TEST(JsonParser, NumberForms) {
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"+1", 1},
        {"007", 7},
        {"-.5", -0.5L},
        {"1e3", 1000},
        {"1.", 1},
        {"1.e2", 100},
        {"-0", -0.0L},
        {"2E-3", 0.002L},
        {"1e+2", 100},
        {"0.1", 0.1L},
        {"123456789012345678901234567890", 1.2345678901234567890123456789e29L},
        {"1e400", 1e400L},
        {"4.9e-4951", 4.9e-4951L},
        {"18446744073709551615", 18446744073709551615.0L},
        {"0.000000000000000000000000000001", 1e-30L},
    };
    for (const auto& c : cases) {
        const long double v = json_parse(c.text).as_number();
        EXPECT_EQ(v, c.value) << c.text;
        // EXPECT_EQ treats -0 and 0 as equal, so only this sign check catches "-0" read as plain
        // zero.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
    // Infinity and NaN are accepted in signed spellings. The error table shows that a bare "inf"
    // is rejected, and that "-nan(1)" stops at "(1)".
    EXPECT_EQ(json_parse("-inf").as_number(), -INFINITY);
    EXPECT_EQ(json_parse("+Infinity").as_number(), INFINITY);
    EXPECT_TRUE(std::isnan(json_parse("-NaN").as_number()));
    // A finite text too large for long double yields infinity, not a parse error.
    EXPECT_EQ(json_parse("1e99999").as_number(), INFINITY); // overflow is no error
}

// The first decimal-comma locale that setlocale accepts is used. If none is installed, the test is
// skipped.
TEST(JsonParser, NumbersIgnoreTheProcessLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : names)
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    if (chosen == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // Both numbers are read while the comma locale is active. A reader that followed LC_NUMERIC
    // would misread or reject the dot.
    const long double v = json_parse("[1.25, 1234567.125e-3]").as_array()[0].as_number();
    const long double w = json_parse("1234567.125e-30").as_number();
    // The locale is set back to "C" before any check, so later tests in the process read numbers
    // under "C" again.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(v, 1.25L);
    EXPECT_EQ(w, 1234567.125e-30L);
}

// The rest shows where parsing stopped. For example, "[1 2]" reads 1, skips the blank, finds 2
// where a comma or ] belongs, and reports "Expected ," with rest "2]". Surrogate errors point at
// the backslash that starts the offending escape, even for a lone high surrogate, while a bad hex
// digit is reported at that digit. Bytes before a value are rejected, with the whole text as the
// rest.
TEST(JsonParser, ErrorsCarryTheirMessageAndTheRest) {
    const error_case cases[] = {
        {"42 x", "Unexpected characters", "x"},
        {".5", "Unexpected characters", ".5"},
        {"-", "Unexpected characters", "-"},
        {"0x10", "Unexpected characters", "x10"},
        {"-nan(1)", "Unexpected characters", "(1)"}, // no "nan(...)" form
        {"inf", "Unexpected characters", "inf"},
        {"tru", "Unexpected characters", "tru"},
        {"truex", "Unexpected characters", "x"},
        {"[1,]", "Unexpected characters", "]"},
        {"[,1]", "Unexpected characters", ",1]"},
        {"[1 2]", "Expected ,", "2]"},
        {"[-]", "Expected ,", "-]"},
        {"[1,", "Unexpected end of array", ""},
        {"[", "Unexpected end of array", ""},
        {"{\"a\" 1}", "Expected :", "1}"},
        {"{\"a\"", "Expected :", ""},
        {"{\"a\":", "Unexpected end of object", ""},
        {"{", "Unexpected end of object", ""},
        {"{1:2}", "Expected \"", "1:2}"},
        {"{\"a\":1 \"b\":2}", "Expected ,", "\"b\":2}"},
        {"\"abc", "Unexpected end of string", ""},
        {"\"ab\\", "Unexpected end of string", ""},
        {"\"\\u12", "Unexpected end of string", ""},
        {"\"\\x\"", "Unrecognized escape sequence", "x\""},
        {"\"\\u12G4\"", "Invalid hex character in unicode escape", "G4\""},
        {"\"a\\ude00\"", "Invalid UTF-16 sequence", "\\ude00\""},
        {"\"\\ud83dx\"", "Invalid UTF-16 sequence", "\\ud83dx\""},
        {"\"\\ud83d\\u0041\"", "Invalid UTF-16 sequence", "\\ud83d\\u0041\""},
        {"\"\\ud83d\\uZ\"", "Invalid hex character in unicode escape", "Z\""},
        {"\"\\ud83d\"", "Invalid UTF-16 sequence", "\\ud83d\""},
        {"\xef\xbb\xbf{}", "Unexpected characters", "\xef\xbb\xbf{}"},
    };
    for (const auto& c : cases)
        expect_error(c);
}

TEST(JsonParser, StringsDecodeEscapesToUtf8) {
    const struct {
        const char* text;
        std::string value;
    } cases[] = {
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\u20AC\u0041")", "\xe2\x82\xac"
                              "A"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"\"raw\ttab\nline\"", "raw\ttab\nline"},
        {R"("\u0000")", std::string(1, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_parse(c.text).as_string(), c.value) << c.text;
}

// Exactly json_max_depth nested arrays still parse. Texts 100000 levels deep must end in
// json_parse_error with "Nesting too deep".
TEST(JsonParser, DeepNestingIsAnErrorNotACrash) {
    const std::string ok =
        std::string(kest::json_max_depth, '[') + std::string(kest::json_max_depth, ']');
    EXPECT_EQ(json_parse(ok).type, json_type::array);
    // The object opener puts each new level under a key, so objects count toward the depth as well
    // as arrays.
    for (const std::string open : {"[", "{\"k\":"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += open;
        try {
            json_parse(deep);
            ADD_FAILURE() << "deep text accepted";
        } catch (const json_parse_error& e) {
            EXPECT_EQ(e.message, "Nesting too deep");
        }
    }
}

// A fixed seed makes every failure reproducible. Each random 64-bit mantissa is scaled by 2 to a
// power from -260 to 139, since rng() % 400 gives 0 to 399, minus 260. Every value must read back
// bit for bit from its written text.
TEST(JsonParser, WrittenNumbersReadBackExactly) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = rng();
        long double v =
            std::ldexp(static_cast<long double>(bits), static_cast<int>(rng() % 400) - 260);
        // Every third value is rounded through double, so values with double-sized precision are
        // checked as well as full long double ones.
        if (i % 3 == 0)
            v = static_cast<long double>(static_cast<double>(v));
        // Odd iterations are negated, so both signs are checked.
        if (i % 2)
            v = -v;
        const kest::string text = kest::json_to_string(json_value::make_number(v));
        ASSERT_EQ(json_parse(text).as_number(), v) << text;
    }
}

} // namespace
