#pragma once

// Character classes and case mapping of the "C" locale, for 8-bit and wider characters.
// <cctype> takes int and is undefined for negative chars, so the string classes use these.

#include <type_traits>

namespace kest::ascii {

// The character's code as an unsigned value, so bytes of 128 and up never look negative.
template <class CharT>
constexpr unsigned code(CharT c) noexcept {
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<CharT>>(c));
}

template <class CharT>
constexpr bool is_space(CharT c) noexcept {
    const unsigned u = code(c);
    return u == ' ' || (u >= '\t' && u <= '\r');
}

template <class CharT>
constexpr bool is_digit(CharT c) noexcept {
    const unsigned u = code(c);
    return u >= '0' && u <= '9';
}

template <class CharT>
constexpr bool is_upper(CharT c) noexcept {
    const unsigned u = code(c);
    return u >= 'A' && u <= 'Z';
}

template <class CharT>
constexpr bool is_lower(CharT c) noexcept {
    const unsigned u = code(c);
    return u >= 'a' && u <= 'z';
}

template <class CharT>
constexpr bool is_alpha(CharT c) noexcept {
    return is_upper(c) || is_lower(c);
}

template <class CharT>
constexpr bool is_alnum(CharT c) noexcept {
    return is_alpha(c) || is_digit(c);
}

template <class CharT>
constexpr bool is_xdigit(CharT c) noexcept {
    const unsigned u = code(c);
    return is_digit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

template <class CharT>
constexpr CharT to_lower(CharT c) noexcept {
    return is_upper(c) ? static_cast<CharT>(c + ('a' - 'A')) : c;
}

template <class CharT>
constexpr CharT to_upper(CharT c) noexcept {
    return is_lower(c) ? static_cast<CharT>(c - ('a' - 'A')) : c;
}

// Value of c as a digit of bases up to 36 (0-9, then a-z or A-Z as 10-35); 255 for no digit.
template <class CharT>
constexpr unsigned digit_value(CharT c) noexcept {
    const unsigned u = code(c);
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'z') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'Z') {
        return u - 'A' + 10;
    }
    return 255;
}

} // namespace kest::ascii
