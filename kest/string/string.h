#pragma once

// kest::string: the library's text type, a std::string with no data of its own and more
// operations (see basic_text.h for the ones it shares with its sibling classes).

#include "kest/string/basic_text.h"

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kest {

class string : public basic_text<char, std::char_traits<char>, string> {
public:
    using basic_text::basic_text;
    using basic_text::operator=;

    // The message builder: the texts of the arguments one after another, in argument order.
    // char is a character, signed and unsigned char are numbers, const char* is a C string
    // (null throws std::logic_error), a null char* adds nothing, bool is "true" or "false";
    // any other type is written as a std::ostringstream writes it.
    template <class... Args>
    static string concat(const Args&... args);

    // Text codecs, splitting and paths.

    // Two hex digits per byte, high nibble first.
    string hex_encode() const;
    string hex_encode_upper() const;
    // Well-formed UTF-8 (RFC 3629); the empty text is valid.
    bool is_valid_utf8() const noexcept;
    // " & ' < > as entities, and back; see html_escape.h for the decoder's rules.
    string html_escape() const;
    string html_unescape() const;
    // Percent-encoding of everything but letters, digits, "~_-." and keep.
    string url_encode(const string& keep = string()) const;
    string url_decode() const;
    // Variant 1 URL, 2 XML NMTOKEN, 3 XML name, anything else the standard alphabet.
    string base64_encode(int variant = 0, bool padded = true) const;
    string base64_decode(int variant = 0) const;
    string base64_decode_lenient(int variant = 0) const;
    // Throws std::runtime_error on a character the strict decoder refuses.
    string base64_decode_strict(int variant = 0, bool padded = true) const;
    // printf-style appending; the number of characters appended, or -1 with the string
    // unchanged. Arguments may point into the string itself.
    int append_vformat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    int append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The pieces between delimiters outside quoted sections; no empty pieces.
    std::vector<string> split(const char& delimiter, char quote = '"') const;
    // Empty, "." and ".." segments of a slash path removed.
    string normalize_path() const;

    // End of text codecs, splitting and paths.
};

static_assert(sizeof(string) == sizeof(std::string), "kest::string is exactly a std::string");

} // namespace kest

template <>
struct std::hash<kest::string> : std::hash<std::string> {};

#include "kest/string/concat.h"
