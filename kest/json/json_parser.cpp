/*
 * Turns JSON text into a json_value tree by recursive descent over a string_view with one cursor,
 * pos_. parse skips space, reads a single value through read_value and rejects trailing text.
 * read_value dispatches to read_string, read_array, read_object, keywords or json_scan_number. The
 * array and object readers call read_value back for each element with a depth that enter checks.
 * Strings copy plain runs directly and decode escapes, joining UTF-16 surrogate pairs into UTF-8,
 * and every error leaves through fail as json_parse_error.
 */
#include "kest/json/json_parser.h"

#include "kest/json/json_number.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <utility>

namespace kest {
namespace {

bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

unsigned hex_value(char c) noexcept {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return 255;
}

class parser {
public:
    explicit parser(std::string_view text) : text_(text) {}

    // Empty or all-whitespace text yields a null value instead of an error; anything left after
    // the one top-level value fails.
    json_value parse() {
        skip_space();
        if (pos_ == text_.size())
            return json_value{};
        json_value value = read_value(0);
        skip_space();
        if (pos_ != text_.size())
            fail("Unexpected characters", pos_);
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    // Throws with the input from at to the end; a position past the end gives an empty rest.
    [[noreturn]] void fail(const char* message, std::size_t at) const {
        const std::string_view rest = at < text_.size() ? text_.substr(at) : std::string_view{};
        throw json_parse_error(kest::string(message), kest::string(rest.data(), rest.size()));
    }

    void skip_space() noexcept {
        while (pos_ < text_.size() && is_space(text_[pos_]))
            ++pos_;
    }

    bool at_end() const noexcept { return pos_ >= text_.size(); }

    // substr stops at the end of the text, so a cut-off word such as "tru" compares unequal and
    // fails rather than reading past the end.
    bool keyword(std::string_view word) noexcept {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    // Dispatches on the first non-space character. Only arrays and objects raise the depth, so
    // scalars never count toward the limit.
    json_value read_value(int depth) {
        skip_space();
        if (at_end())
            fail("Unexpected characters", pos_);
        const char c = text_[pos_];
        switch (c) {
        case '"':
            return json_value::make_string(read_string());
        case '[':
            return read_array(depth + 1);
        case '{':
            return read_object(depth + 1);
        case 't':
            if (!keyword("true"))
                fail("Unexpected characters", pos_);
            return json_value::make_boolean(true);
        case 'f':
            if (!keyword("false"))
                fail("Unexpected characters", pos_);
            return json_value::make_boolean(false);
        case 'n':
            if (!keyword("null"))
                fail("Unexpected characters", pos_);
            return json_value{};
        default:
            break;
        }
        if (c == '+' || c == '-' || (c >= '0' && c <= '9')) {
            const json_number_scan scan = json_scan_number(text_.substr(pos_));
            pos_ += scan.length; // 0 for a sign that begins no number
            return json_value::make_number(scan.value);
        }
        fail("Unexpected characters", pos_);
    }

    // A top-level array or object is depth 1, so 1000 nested levels pass and the 1001st fails.
    void enter(int depth) const {
        if (depth > json_max_depth)
            fail("Nesting too deep", pos_);
    }

    json_value read_array(int depth) {
        enter(depth);
        ++pos_;
        json_array elements;
        for (;;) {
            skip_space();
            if (at_end())
                fail("Unexpected end of array", pos_);
            if (text_[pos_] == ']') {
                ++pos_;
                break;
            }
            // A comma is demanded before every element but the first, so "[1 2]" fails with
            // Expected , and "[1,]" fails in read_value on the ].
            if (!elements.empty()) {
                if (text_[pos_] != ',')
                    fail("Expected ,", pos_);
                ++pos_;
                skip_space();
                if (at_end())
                    fail("Unexpected end of array", pos_);
            }
            elements.push_back(read_value(depth));
        }
        return json_value::make_array(std::move(elements));
    }

    json_value read_object(int depth) {
        enter(depth);
        ++pos_;
        json_object members;
        for (;;) {
            skip_space();
            if (at_end())
                fail("Unexpected end of object", pos_);
            if (text_[pos_] == '}') {
                ++pos_;
                break;
            }
            if (!members.empty()) {
                if (text_[pos_] != ',')
                    fail("Expected ,", pos_);
                ++pos_;
                skip_space();
                if (at_end())
                    fail("Unexpected end of object", pos_);
            }
            // Keys go through read_string, so an unquoted key fails with Expected ".
            kest::string key = read_string();
            skip_space();
            if (at_end() || text_[pos_] != ':')
                fail("Expected :", pos_);
            ++pos_;
            skip_space();
            if (at_end())
                fail("Unexpected end of object", pos_);
            json_value value = read_value(depth);
            members.insert_or_assign(std::move(key), std::move(value)); // the last duplicate wins
        }
        return json_value::make_object(std::move(members));
    }

    // Bytes between escapes are copied as they are, with no check for control characters or valid
    // UTF-8; out writes straight into result's text.
    kest::string read_string() {
        if (at_end() || text_[pos_] != '"')
            fail("Expected \"", pos_);
        ++pos_;
        kest::string result;
        std::string& out = result;
        for (;;) {
            // Copy the run of plain bytes up to the next quote or backslash at once.
            std::size_t run = pos_;
            while (run < text_.size() && text_[run] != '"' && text_[run] != '\\')
                ++run;
            out.append(text_.data() + pos_, run - pos_);
            pos_ = run;
            if (at_end())
                fail("Unexpected end of string", pos_);
            if (text_[pos_] == '"') {
                ++pos_;
                return result;
            }
            read_escape(out);
        }
    }

    // Cursor on the backslash; leaves it behind the escape.
    void read_escape(std::string& out) {
        // The backslash's position is kept so that Unicode errors point at the start of the whole
        // escape.
        const std::size_t start = pos_;
        ++pos_;
        if (at_end())
            fail("Unexpected end of string", pos_);
        const char c = text_[pos_];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u':
            read_unicode(out, start);
            return;
        default:
            fail("Unrecognized escape sequence", pos_);
        }
        ++pos_;
    }

    // Cursor on the u; leaves it behind the last hex digit.
    std::uint32_t read_hex4() {
        // Four hex digits are folded most significant first, e.g. "00e9" gives 0xE9; a non-hex
        // digit fails at its own position.
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            ++pos_;
            if (at_end())
                fail("Unexpected end of string", pos_);
            const unsigned digit = hex_value(text_[pos_]);
            if (digit == 255)
                fail("Invalid hex character in unicode escape", pos_);
            unit = unit * 16 + digit;
        }
        ++pos_;
        return unit;
    }

    void read_unicode(std::string& out, std::size_t escape_start) {
        std::uint32_t code = read_hex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            fail("Invalid UTF-16 sequence", escape_start);
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                fail("Invalid UTF-16 sequence", escape_start);
            ++pos_;
            const std::uint32_t second = read_hex4();
            if (second < 0xDC00 || second > 0xDFFF)
                fail("Invalid UTF-16 sequence", escape_start);
            code = 0x10000 + (code - 0xD800) * 0x400 + (second - 0xDC00);
        }
        append_utf8(out, code);
    }

    // Encodes one code point in one to four UTF-8 bytes chosen by its range, e.g. 0xE9 becomes C3
    // A9 and 0x1F600 becomes F0 9F 98 80.
    static void append_utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
};

} // namespace

// A fresh parser per call, so no state carries over between texts.
json_value json_parse(const kest::string& text) {
    return parser(text).parse();
}

} // namespace kest
