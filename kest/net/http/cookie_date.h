#pragma once
// Dates of the Set-Cookie Expires attribute, read in the manner of RFC 6265:
// tokens between delimiters, a hh:mm:ss time, a month name, day and year.

#include "kest/string/istring.h"

#include <cstdint>
#include <vector>

namespace kest::net::http {

// Seconds since 1970-01-01 UTC, or 0 when the text is not a usable date.
// Every date is read as UTC; zone words are ignored.
std::int64_t parse_cookie_date(const kest::istring& text);

inline bool valid_day(std::uint32_t n) noexcept {
    return n >= 1 && n <= 31;
}
inline bool valid_month(std::uint32_t n) noexcept {
    return n >= 1 && n <= 12;
}

// Takes a day and a month from a list of numbers, day first; the two numbers
// used leave the list. Day in the high byte, month in the low; 0 when none.
std::uint16_t pick_day_month(std::vector<std::uint32_t>& numbers);

} // namespace kest::net::http
