#pragma once
// HTML escaping of the five special characters and its inverse.

#include <string>
#include <string_view>

namespace kest::detail {

// " & ' < > become &quot; &amp; &apos; &lt; &gt;; every other byte is copied.
std::string html_escape(std::string_view text);

// Decodes the five entities and numeric references &#N; and &#xN; of the
// values 1 to 255 (the text after the number up to the ';' is passed over).
// Anything else that starts with '&', a reference without a ';' after it
// included, is copied as written. ignore_case (the case-insensitive class)
// accepts "X" as the hex marker and the entity names in any case.
std::string html_unescape(std::string_view text, bool ignore_case);

} // namespace kest::detail
