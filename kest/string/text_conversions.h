#pragma once

// The integer conversions that every string class offers: members over the object's own text
// (any base, or fixed to base 16) and static functions over a C string, in two sets.
// Each is one call of parse_int; nothing throws, overflow sets errno to ERANGE.

#include "kest/string/parse_int.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace kest {

// A C-string argument of the static conversions; a template parameter so that a bare nullptr
// (the usual end argument of the members) never selects a static function by mistake.
template <class Text, class CharT>
concept c_text = std::same_as < std::remove_cv_t<Text>,
const CharT* > || std::same_as<std::remove_cv_t<Text>, CharT*>;

template <class CharT, class Traits>
class text_conversions : public std::basic_string<CharT, Traits> {
public:
    using std::basic_string<CharT, Traits>::basic_string;
    text_conversions() = default;
    // Copying and moving a standard string are not inherited.
    text_conversions(const std::basic_string<CharT, Traits>& s)
        : std::basic_string<CharT, Traits>(s) {}
    text_conversions(std::basic_string<CharT, Traits>&& s) noexcept
        : std::basic_string<CharT, Traits>(std::move(s)) {}

// Six functions per result type. Routine is the parse routine's type; the base-16 member may
// read through another one (long long reads hex through the unsigned 64-bit routine).
// First static set: (text, CharT** end = nullptr, int base = 10) like strtol.
// Second static set: (text, const CharT** end, unsigned base), chosen by its end type.
#define KEST_TEXT_CONVERSION(suffix, Result, Routine, HexRoutine)                                  \
    Result to_##suffix(const CharT** end = nullptr, int base = 10) const noexcept {                \
        return static_cast<Result>(                                                                \
            parse_int<Routine>(this->c_str(), end, static_cast<unsigned>(base)));                  \
    }                                                                                              \
    Result to_##suffix##_hex(const CharT** end = nullptr) const noexcept {                         \
        return static_cast<Result>(parse_int<HexRoutine>(this->c_str(), end, 16u));                \
    }                                                                                              \
    template <c_text<CharT> Text>                                                                  \
    static Result to_##suffix(Text text, CharT** end = nullptr, int base = 10) noexcept {          \
        return static_cast<Result>(parse_int<Routine>(static_cast<const CharT*>(text), end,        \
                                                      static_cast<unsigned>(base)));               \
    }                                                                                              \
    template <c_text<CharT> Text>                                                                  \
    static Result to_##suffix##_hex(Text text, CharT** end = nullptr) noexcept {                   \
        return static_cast<Result>(parse_int<Routine>(static_cast<const CharT*>(text), end, 16u)); \
    }                                                                                              \
    static Result to_##suffix(const CharT* text, const CharT** end, unsigned base) noexcept {      \
        return static_cast<Result>(parse_int<Routine>(text, end, base));                           \
    }                                                                                              \
    static Result to_##suffix##_hex(const CharT* text, const CharT** end) noexcept {               \
        return static_cast<Result>(parse_int<Routine>(text, end, 16u));                            \
    }

    KEST_TEXT_CONVERSION(int, int, int, int)
    KEST_TEXT_CONVERSION(uint, unsigned, unsigned, unsigned)
    KEST_TEXT_CONVERSION(long, long, long, long)
    KEST_TEXT_CONVERSION(ulong, unsigned long, unsigned long, unsigned long)
    KEST_TEXT_CONVERSION(llong, long long, long long, unsigned long long)
    KEST_TEXT_CONVERSION(ullong, unsigned long long, unsigned long long, unsigned long long)
    KEST_TEXT_CONVERSION(schar, signed char, signed char, signed char)
    KEST_TEXT_CONVERSION(uchar, unsigned char, unsigned char, unsigned char)
    KEST_TEXT_CONVERSION(short, short, short, short)
    KEST_TEXT_CONVERSION(ushort, unsigned short, unsigned short, unsigned short)
    KEST_TEXT_CONVERSION(int32, std::int32_t, int, int)
    KEST_TEXT_CONVERSION(uint32, std::uint32_t, unsigned, unsigned)
    KEST_TEXT_CONVERSION(int64, std::int64_t, long long, long long)
    KEST_TEXT_CONVERSION(uint64, std::uint64_t, unsigned long long, unsigned long long)

#undef KEST_TEXT_CONVERSION
};

} // namespace kest
