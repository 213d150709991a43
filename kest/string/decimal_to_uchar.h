#pragma once

// The 8-bit unsigned parse routine fixed to base 10, over a string's text (up to its first
// NUL); the cookie-date parser reads its numeric fields with it.

#include "kest/string/parse_int.h"
#include "kest/string/string.h"

namespace kest {

inline unsigned char decimal_to_uchar(string text) noexcept {
    return parse_int<unsigned char>(text.c_str(), nullptr, 10);
}

} // namespace kest
