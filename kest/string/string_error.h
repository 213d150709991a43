#pragma once

// The exceptions of the string classes. Their texts are part of the interface, so they are
// raised here rather than left to the standard library, whose wording varies by version.

#include <cstddef>

namespace kest::detail {

// std::logic_error "basic_string::_M_construct null not valid".
[[noreturn]] void throw_null_text();

// std::out_of_range "<operation>: __pos (which is <pos>) > this->size() (which is <size>)".
[[noreturn]] void throw_out_of_range(const char* operation, std::size_t pos, std::size_t size);

// std::length_error with the operation's name as its text.
[[noreturn]] void throw_length_error(const char* operation);

inline std::size_t checked_pos(std::size_t pos, std::size_t size, const char* operation) {
    if (pos > size) {
        throw_out_of_range(operation, pos, size);
    }
    return pos;
}

template <class CharT>
const CharT* checked_text(const CharT* text) {
    if (text == nullptr) {
        throw_null_text();
    }
    return text;
}

// A pointer that comes with a count may be null only when the count is 0.
template <class CharT>
const CharT* checked_chars(const CharT* chars, std::size_t count) {
    static constexpr CharT empty[1] = {};
    if (chars == nullptr) {
        if (count != 0) {
            throw_null_text();
        }
        return empty;
    }
    return chars;
}

} // namespace kest::detail
