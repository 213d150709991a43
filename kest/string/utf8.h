#pragma once
// UTF-8 well-formedness (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut off by the end.

#include <string_view>

namespace kest::detail {

bool is_valid_utf8(std::string_view text) noexcept;

} // namespace kest::detail
