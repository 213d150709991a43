/*
 * Checks the compact text that json_to_string and its helpers produce: object members ordered by
 * the bytes of their keys, strings escaped so the output stays valid JSON, numbers with the fewest
 * digits that read back, and null for infinities and NaN. The last test shows that copies of a
 * json_value share one payload through a reference-counted pointer, so a change made through a
 * copy is seen through the original.
 */
#include "kest/json/json_value.h"
#include "kest/json/json_writer.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using kest::json_array;
using kest::json_object;
using kest::json_value;

std::string text_of(const json_value& value) {
    return kest::json_to_string(value);
}

// Keys are ordered by byte value, not case-insensitively, so "Zebra" comes before "categoryId"
// because 'Z' is 0x5A and 'c' is 0x63.
TEST(JsonWriter, ObjectsAreCompactAndInByteOrderOfKeys) {
    json_object snippet;
    snippet["title"] = json_value::make_string("t");
    snippet["description"] = json_value::make_string("d");
    snippet["tags"] = json_value::make_array({json_value::make_string("a")});
    snippet["categoryId"] = json_value::make_string("22");
    snippet["Zebra"] = json_value::make_boolean(true);
    snippet["\xc3\xa9"] = json_value{}; // bytes from 0x80 sort after ASCII
    EXPECT_EQ(text_of(json_value::make_object(snippet)),
              "{\"Zebra\":true,\"categoryId\":\"22\",\"description\":\"d\",\"tags\":[\"a\"],"
              "\"title\":\"t\",\"\xc3\xa9\":null}");
    EXPECT_EQ(text_of(json_value::make_object({})), "{}");
    EXPECT_EQ(text_of(json_value::make_array({})), "[]");
    // json_object_to_string writes a bare json_object. json_member_to_string writes one key:value
    // pair without braces.
    json_object status{{"privacyStatus", json_value::make_string("private")}};
    EXPECT_EQ(kest::json_object_to_string(status), "{\"privacyStatus\":\"private\"}");
    EXPECT_EQ(kest::json_member_to_string(*status.begin()), "\"privacyStatus\":\"private\"");
}

TEST(JsonWriter, ScalarsAndNull) {
    EXPECT_EQ(text_of(json_value{}), "null");
    EXPECT_EQ(text_of(json_value::make_boolean(false)), "false");
    // The smallest 64-bit integer is written with all its digits, without overflowing when it is
    // negated.
    EXPECT_EQ(text_of(json_value::make_integer(-9223372036854775807LL - 1)),
              "-9223372036854775808");
    json_value broken; // a tag without its payload writes as null
    broken.type = kest::json_type::string;
    EXPECT_EQ(text_of(broken), "null");
}

TEST(JsonWriter, StringEscapesKeepTheOutputValidJson) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a/b", "\"a\\/b\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x01\x1f\x00z", 4), "\"\\u0001\\u001f\\u0000z\""},
        {"\x7f\xc3\xa9\xff", "\"\x7f\xc3\xa9\xff\""}, // copied unchanged
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kest::json_quote_string(c.in), c.out) << c.out;
}

TEST(JsonWriter, NumbersUseTheFewestDigitsThatReadBack) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double in;
        const char* out;
    } cases[] = {
        {0.5L, "0.5"},
        {100000, "100000"},
        {1234567, "1234567"}, // not 1.23457e+06: that would lose digits
        {0.00001L, "1e-05"},
        {0.0001L, "0.0001"},
        {-0.0L, "-0"},
        {0, "0"},
        {123.456L, "123.456"},
        {1e21L, "1e+21"},
        {1e20L, "100000000000000000000"},
        {9223372036854775808.0L, "9223372036854775808"},
        {1.5e-300L, "1.5e-300"},
        {0.1L, "0.1"},
        {inf, "null"},
        {-inf, "null"},
        {std::numeric_limits<long double>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(json_value::make_number(c.in)), c.out);
}

// use_count is 2 because the original and the copy hold the same payload. Accessors throw
// logic_error when the tag does not match. find returns null both for a missing key and for a
// value that is not an object.
TEST(JsonValue, CopiesShareThePayloadAndAccessorsCheckTheTag) {
    json_value array = json_value::make_array({json_value::make_number(1)});
    json_value copy = array;
    copy.as_array().push_back(json_value::make_number(2));
    EXPECT_EQ(array.as_array().size(), 2u);
    EXPECT_EQ(array.payload.use_count(), 2);
    EXPECT_THROW(array.as_string(), std::logic_error);
    EXPECT_THROW(json_value{}.as_number(), std::logic_error);
    json_value object = json_value::make_object({{"id", json_value::make_string("x")}});
    ASSERT_NE(object.find("id"), nullptr);
    EXPECT_EQ(object.find("id")->as_string(), "x");
    EXPECT_EQ(object.find("missing"), nullptr);
    EXPECT_EQ(array.find("id"), nullptr);
}

} // namespace
