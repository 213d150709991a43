#pragma once
// Number reading for the JSON parser: the forms strtold takes in the "C"
// locale from a sign or digit, minus hexadecimal and "nan(...)", converted
// independently of the process locale.

#include <cstddef>
#include <string_view>

namespace kest {

struct json_number_scan {
    std::size_t length; // bytes taken; 0 when no number begins here
    long double value;  // 0 when no number begins here
};

// text starts at a sign or digit.
json_number_scan json_scan_number(std::string_view text) noexcept;

} // namespace kest
