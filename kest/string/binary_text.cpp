/*
 * Wraps the hex and base64 byte codecs so that each call returns a std::string: the output is
 * sized by the codec's own length function, written in place through data(), and then trimmed or
 * checked where the decoder reports more. Base64 variants become codec flags through
 * base64_variant_flags, with the padding flag or'ed in where asked.
 */
#include "kest/string/binary_text.h"

#include "kest/codec/base64.h"
#include "kest/codec/hex.h"

#include <stdexcept>

namespace kest::detail {

std::string hex_encode(std::string_view bytes, bool upper) {
    // Two hex digits per byte: 3 bytes give 6 characters.
    std::string out(bytes.size() * 2, '\0');
    // The encoder's NUL lands on the string's own terminator.
    if (upper) {
        hex_encode_upper(out.data(), bytes.data(), bytes.size());
    } else {
        hex_encode_lower(out.data(), bytes.data(), bytes.size());
    }
    return out;
}

unsigned base64_variant_flags(int variant) noexcept {
    switch (variant) {
    case 1:
        return BASE64_URL;
    case 2:
        return BASE64_XML_NMTOKEN;
    case 3:
        return BASE64_XML_NAME;
    default:
        return BASE64_STANDARD;
    }
}

std::string base64_encode(std::string_view bytes, int variant, bool padded) {
    // The padded length covers the trailing '=' characters that BASE64_PAD asks the encoder to
    // write.
    const std::size_t length =
        padded ? base64_encoded_length_padded(bytes.size()) : base64_encoded_length(bytes.size());
    std::string out(length, '\0');
    base64_encode_into(bytes.data(), bytes.size(),
                       base64_variant_flags(variant) | (padded ? BASE64_PAD : 0u), out.data());
    return out;
}

std::string base64_decode(std::string_view text, int variant) {
    std::string out(base64_decoded_length(text.data(), text.size()), '\0');
    base64_decode_into(text.data(), text.size(), base64_variant_flags(variant), out.data());
    return out;
}

std::string base64_decode_lenient(std::string_view text, int variant) {
    std::string out(base64_decoded_length(text.data(), text.size()), '\0');
    // The decoder reports how many bytes it really wrote, since skipped characters yield none.
    std::size_t written = 0;
    base64_decode_lenient_into(text.data(), text.size(), base64_variant_flags(variant), out.data(),
                               &written);
    // Drops the unused tail of the buffer sized for the whole text.
    out.resize(written);
    return out;
}

std::string base64_decode_strict(std::string_view text, int variant, bool padded) {
    std::string out(base64_decoded_length(text.data(), text.size()), '\0');
    const char* error = nullptr;
    base64_decode_strict_into(text.data(), text.size(),
                              base64_variant_flags(variant) | (padded ? BASE64_PAD : 0u),
                              out.data(), &error);
    // A non-null error pointer means the decoder hit an offending character, and the partly filled
    // buffer is discarded.
    if (error != nullptr)
        throw std::runtime_error(
            "kest::string::base64_decode_strict() invalid base64 characters encountered");
    return out;
}

} // namespace kest::detail
