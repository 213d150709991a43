/*
 * Raises the string classes' exceptions; every function ends in a throw, as their [[noreturn]]
 * declarations require.
 */
#include "kest/string/string_error.h"

#include <cstdio>
#include <stdexcept>

namespace kest::detail {

void throw_null_text() {
    throw std::logic_error("basic_string::_M_construct null not valid");
}

void throw_out_of_range(const char* operation, std::size_t pos, std::size_t size) {
    // snprintf cuts the message to fit 160 bytes, terminator included, so a long operation name
    // shortens the text instead of overrunning it.
    char text[160];
    std::snprintf(text, sizeof text, "%s: __pos (which is %zu) > this->size() (which is %zu)",
                  operation, pos, size);
    throw std::out_of_range(text);
}

void throw_length_error(const char* operation) {
    throw std::length_error(operation);
}

} // namespace kest::detail
