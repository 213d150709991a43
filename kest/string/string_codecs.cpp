// kest::string's text codecs, splitting and paths, over the shared routines.
#include "kest/string/binary_text.h"
#include "kest/string/format.h"
#include "kest/string/html_escape.h"
#include "kest/string/path.h"
#include "kest/string/split.h"
#include "kest/string/string.h"
#include "kest/string/url_coding.h"
#include "kest/string/utf8.h"

#include <cstdarg>
#include <string_view>

namespace kest {

namespace {
std::string_view view_of(const std::string& s) noexcept {
    return s;
}
} // namespace

string string::hex_encode() const {
    return string(detail::hex_encode(view_of(*this), false));
}

string string::hex_encode_upper() const {
    return string(detail::hex_encode(view_of(*this), true));
}

bool string::is_valid_utf8() const noexcept {
    return detail::is_valid_utf8(view_of(*this));
}

string string::html_escape() const {
    return string(detail::html_escape(view_of(*this)));
}

string string::html_unescape() const {
    return string(detail::html_unescape(view_of(*this), false));
}

string string::url_encode(const string& keep) const {
    return string(detail::url_encode(view_of(*this), view_of(keep)));
}

string string::url_decode() const {
    return string(detail::url_decode(view_of(*this)));
}

string string::base64_encode(int variant, bool padded) const {
    return string(detail::base64_encode(view_of(*this), variant, padded));
}

string string::base64_decode(int variant) const {
    return string(detail::base64_decode(view_of(*this), variant));
}

string string::base64_decode_lenient(int variant) const {
    return string(detail::base64_decode_lenient(view_of(*this), variant));
}

string string::base64_decode_strict(int variant, bool padded) const {
    return string(detail::base64_decode_strict(view_of(*this), variant, padded));
}

int string::append_vformat(const char* format, va_list args) {
    // Formatted apart from the string, so arguments pointing into it are read before it grows.
    std::string piece;
    const int length = detail::vformat(piece, format, args);
    if (length < 0)
        return -1;
    std::string::append(piece);
    return length;
}

int string::append_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = append_vformat(format, args);
    va_end(args);
    return length;
}

std::vector<string> string::split(const char& delimiter, char quote) const {
    return detail::split<string>(view_of(*this), delimiter, quote);
}

string string::normalize_path() const {
    return string(detail::normalize_path(view_of(*this)));
}

} // namespace kest
