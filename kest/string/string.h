#pragma once

// kest::string: the library's text type, a std::string with no data of its own and more
// operations (see basic_text.h for the ones it shares with its sibling classes).

#include "kest/string/basic_text.h"

#include <cstddef>
#include <functional>
#include <string>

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

    // End of text codecs, splitting and paths.
};

static_assert(sizeof(string) == sizeof(std::string), "kest::string is exactly a std::string");

} // namespace kest

template <>
struct std::hash<kest::string> : std::hash<std::string> {};

#include "kest/string/concat.h"
