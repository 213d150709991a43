#pragma once

// Text to integer in the manner of strtol, for 8-bit and wider characters and the ten integer
// types. Differences from strtol: only a lower-case "0x" is a prefix, an unsigned type refuses
// a minus sign (0, end at the start), the end position after a prefix or sign without digits
// is not rewound, all digits are consumed after an overflow, and errno is only ever set to
// ERANGE. Nothing throws; a null text reads as an empty one.

#include "kest/string/ascii.h"

#include <cerrno>
#include <concepts>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace kest {

template <class T>
concept parse_int_result = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                           !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                           !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

namespace detail {

struct digit_table {
    unsigned char value[128];
    constexpr digit_table() : value{} {
        for (unsigned c = 0; c < 128; ++c) {
            value[c] = static_cast<unsigned char>(ascii::digit_value(static_cast<char>(c)));
        }
    }
};
inline constexpr digit_table digit_values;

template <class CharT>
constexpr unsigned digit_of(CharT c) noexcept {
    const unsigned u = ascii::code(c);
    return u < 128 ? digit_values.value[u] : 255u;
}

template <class T, class CharT>
T parse_int(const CharT* text, const CharT** end, unsigned base) noexcept {
    if (end != nullptr) {
        *end = text;
    }
    if (text == nullptr || base == 1 || base > 36) {
        return 0;
    }
    const CharT* p = text;
    while (ascii::is_space(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == CharT('+')) {
        ++p;
    } else if (*p == CharT('-')) {
        if constexpr (std::is_unsigned_v<T>) {
            return 0;
        }
        negative = true;
        ++p;
    }
    if ((base == 0 || base == 16) && p[0] == CharT('0') && p[1] == CharT('x')) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == CharT('0') ? 8 : 10;
    }

    // Wide enough for the magnitude 2^(N-1) of a signed type of N bits.
    using magnitude_t =
        std::conditional_t<(sizeof(T) < sizeof(unsigned)), unsigned, std::make_unsigned_t<T>>;
    constexpr magnitude_t limit =
        static_cast<magnitude_t>(std::numeric_limits<T>::max()) + (std::is_signed_v<T> ? 1 : 0);

    unsigned digit = digit_of(*p);
    if (digit >= base) {
        if (end != nullptr) {
            *end = p;
        }
        return 0;
    }
    magnitude_t magnitude = 0;
    bool overflow = false;
    if (base == 10) {
        // The first digits10 digits cannot wrap the magnitude; only later ones need the test.
        int unchecked = std::numeric_limits<magnitude_t>::digits10;
        do {
            magnitude = static_cast<magnitude_t>(magnitude * 10 + digit);
            digit = ascii::code(*++p) - unsigned{'0'};
        } while (digit < 10 && --unchecked > 0);
        while (digit < 10) {
            if (!overflow) {
                overflow = __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                           __builtin_add_overflow(magnitude, digit, &magnitude);
            }
            digit = ascii::code(*++p) - unsigned{'0'};
        }
    } else {
        do {
            if (!overflow) {
                overflow = __builtin_mul_overflow(magnitude, base, &magnitude) ||
                           __builtin_add_overflow(magnitude, digit, &magnitude);
            }
            digit = digit_of(*++p);
        } while (digit < base);
    }
    // The magnitude only grows, so one test at the end finds every value past the limit.
    overflow = overflow || magnitude > limit;
    if (end != nullptr) {
        *end = p;
    }

    if constexpr (std::is_signed_v<T>) {
        if (overflow || (magnitude == limit && !negative)) {
            errno = ERANGE;
            return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        }
        if (magnitude == limit) {
            return std::numeric_limits<T>::min();
        }
        const T value = static_cast<T>(magnitude);
        return negative ? static_cast<T>(-value) : value;
    } else {
        if (overflow) {
            errno = ERANGE;
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(magnitude);
    }
}

} // namespace detail

// end, when not null, receives the first character not consumed; base is 0 or 2 to 36.
template <parse_int_result T, class CharT>
T parse_int(const CharT* text, const CharT** end, unsigned base = 10) noexcept {
    return detail::parse_int<T>(text, end, base);
}

template <parse_int_result T, class CharT>
T parse_int(const CharT* text, CharT** end, unsigned base = 10) noexcept {
    const CharT* stop = nullptr;
    const T value = detail::parse_int<T>(text, end != nullptr ? &stop : nullptr, base);
    if (end != nullptr) {
        *end = const_cast<CharT*>(stop);
    }
    return value;
}

template <parse_int_result T, class CharT>
T parse_int(const CharT* text, std::nullptr_t = nullptr, unsigned base = 10) noexcept {
    return detail::parse_int<T, CharT>(text, nullptr, base);
}

} // namespace kest
