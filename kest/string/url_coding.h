#pragma once
// Percent-encoding and decoding of URL components.

#include <string>
#include <string_view>

namespace kest::detail {

// ASCII letters, digits, "~_-." and the bytes of keep stay; every other byte
// becomes "%" and two upper-case hex digits. ignore_case matches keep without
// regard to case (letters are kept anyway).
std::string url_encode(std::string_view text, std::string_view keep, bool ignore_case = false);

// "%" and two hex digits become that byte; a "%" without two hex digits after
// it is dropped; everything else, "+" included, is copied.
std::string url_decode(std::string_view text);

} // namespace kest::detail
