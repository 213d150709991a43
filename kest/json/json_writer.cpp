/*
 * Turns a json_value tree into compact JSON text by recursion. append_value dispatches on the type
 * tag to the string, number, integer, object and array helpers, each appending to one std::string
 * buffer. Each public function creates that buffer and returns it.
 */
#include "kest/json/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace kest {
namespace {

// Escape for each byte: 0 copies it, 'u' writes \u00XX, anything else is the
// letter of a two-character escape. Control bytes are always escaped so the
// output is valid JSON whatever the text holds.
constexpr std::array<char, 256> escape_table = [] {
    // Zero-initialised, so every byte not set below, including all bytes from 0x80 up, is copied
    // unchanged.
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    // The slash gets a two-character escape too, so '/' comes out as \/.
    table['/'] = '/';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    return table;
}();

void append_quoted(std::string& out, std::string_view text) {
    out.push_back('"');
    const char* data = text.data();
    const std::size_t size = text.size();
    // Start of the stretch of bytes not yet copied. Plain bytes go out in one append when an
    // escaped byte or the end is reached.
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char escape = escape_table[static_cast<unsigned char>(data[i])];
        if (escape == 0)
            continue;
        out.append(data + run, i - run);
        run = i + 1;
        if (escape == 'u') {
            static constexpr char digits[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(data[i]);
            const char code[6] = {'\\', 'u', '0', '0', digits[byte >> 4], digits[byte & 15]};
            out.append(code, 6);
        } else {
            const char code[2] = {'\\', escape};
            out.append(code, 2);
        }
    }
    // Copies the tail after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(data + run, size - run);
    out.push_back('"');
}

void append_integer(std::string& out, std::int64_t number) {
    // 24 bytes hold the longest int64, the 20 characters of its minimum with sign, so the result
    // is not checked.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// The fewest significant digits that read back as the same long double, laid
// out in plain decimal unless the exponent is below -4 or 21 and above.
void append_number(std::string& out, long double number) {
    if (!std::isfinite(number)) {
        out += "null"; // JSON has no infinities or NaN
        return;
    }
    constexpr long double integer_limit = 9223372036854775808.0L; // 2^63
    // Whole numbers below 2^63 in magnitude print as plain integers, e.g. 3.0 gives 3. The bound
    // keeps the cast to int64 in range.
    if (number == std::trunc(number) && std::fabs(number) < integer_limit) {
        // The int64 cast would drop the sign of negative zero, so it is written by hand.
        if (number == 0 && std::signbit(number)) {
            out += "-0";
            return;
        }
        append_integer(out, static_cast<std::int64_t>(number));
        return;
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    if (result.ec != std::errc{}) {
        out += "null";
        return;
    }
    // buffer holds [-]d[.ddd]e(+|-)xx
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e_pos = text.find('e');
    std::string_view mantissa = text.substr(0, e_pos);
    int exponent = 0;
    // std::from_chars rejects a leading '+', so the pointer steps past it; a '-' is parsed as part
    // of the number.
    std::from_chars(text.data() + e_pos + 1 + (text[e_pos + 1] == '+'), text.data() + text.size(),
                    exponent);
    const bool negative = mantissa.front() == '-';
    if (negative)
        mantissa.remove_prefix(1);
    // Sign, point and exponent removed: 1.25e+02 leaves digits 125, count 3, exponent 2.
    char digits[48];
    std::size_t count = 0;
    for (char c : mantissa)
        if (c != '.')
            digits[count++] = c;
    if (negative)
        out.push_back('-');
    // Exponential form, e.g. 1e21 gives 1e+21 and 0.00001 gives 1e-05. The exponent always has at
    // least two digits.
    if (exponent < -4 || exponent >= 21) {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(digits + 1, count - 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out.push_back('0');
        append_integer(out, magnitude);
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, count);
    } else {
        // Digits before the point. For 1e20, whole is 21 and the single digit is padded with
        // twenty zeros; for 1.25e+00, whole is 1 and the output is 1.25.
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (count <= whole) {
            out.append(digits, count);
            out.append(whole - count, '0');
        } else {
            out.append(digits, whole);
            out.push_back('.');
            out.append(digits + whole, count - whole);
        }
    }
}

void append_value(std::string& out, const json_value& value);

void append_object(std::string& out, const json_object& members) {
    out.push_back('{');
    bool first = true;
    // Members come in json_key_less order, so equal objects give the same text.
    for (const auto& [key, member] : members) {
        if (!first)
            out.push_back(',');
        first = false;
        append_quoted(out, key);
        out.push_back(':');
        append_value(out, member);
    }
    out.push_back('}');
}

void append_value(std::string& out, const json_value& value) {
    // Checked before the tag: an empty payload writes null even under a string or number tag, so
    // the casts below never see a null pointer.
    if (!value.payload) {
        out += "null";
        return;
    }
    const void* payload = value.payload.get();
    switch (value.type) {
    case json_type::string:
        append_quoted(out, *static_cast<const kest::string*>(payload));
        return;
    case json_type::number:
        append_number(out, *static_cast<const long double*>(payload));
        return;
    case json_type::object:
        append_object(out, *static_cast<const json_object*>(payload));
        return;
    case json_type::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : *static_cast<const json_array*>(payload)) {
            if (!first)
                out.push_back(',');
            first = false;
            append_value(out, element);
        }
        out.push_back(']');
        return;
    }
    case json_type::boolean:
        out += *static_cast<const bool*>(payload) ? "true" : "false";
        return;
    case json_type::integer:
        append_integer(out, *static_cast<const std::int64_t*>(payload));
        return;
    case json_type::null:
        break;
    }
    out += "null";
}

} // namespace

kest::string json_to_string(const json_value& value) {
    kest::string text;
    append_value(text, value);
    return text;
}

kest::string json_member_to_string(const json_object::value_type& member) {
    kest::string text;
    append_quoted(text, member.first);
    text.std::string::push_back(':');
    append_value(text, member.second);
    return text;
}

kest::string json_object_to_string(const json_object& members) {
    kest::string text;
    append_object(text, members);
    return text;
}

kest::string json_quote_string(const kest::string& text) {
    kest::string quoted;
    append_quoted(quoted, text);
    return quoted;
}

} // namespace kest
