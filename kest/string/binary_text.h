#pragma once
// Hex and base64 of a text's bytes, over the byte codecs.

#include <string>
#include <string_view>

namespace kest::detail {

std::string hex_encode(std::string_view bytes, bool upper);

// Variant 1 is the URL alphabet, 2 XML NMTOKEN, 3 XML name, anything else the
// standard one.
unsigned base64_variant_flags(int variant) noexcept;

std::string base64_encode(std::string_view bytes, int variant, bool padded);
// Trusting: every text gives bytes, nothing is checked.
std::string base64_decode(std::string_view text, int variant);
// Characters outside the alphabet are skipped.
std::string base64_decode_lenient(std::string_view text, int variant);
// Throws std::runtime_error "kest::string::base64_decode_strict() invalid
// base64 characters encountered" when the decoder reports an offending character.
std::string base64_decode_strict(std::string_view text, int variant, bool padded);

} // namespace kest::detail
