// kest::istring's text codecs, splitting and paths, over the shared routines.
#include "kest/string/istring.h"

#include "kest/string/binary_text.h"
#include "kest/string/format.h"
#include "kest/string/html_escape.h"
#include "kest/string/path.h"
#include "kest/string/split.h"
#include "kest/string/url_coding.h"
#include "kest/string/utf8.h"

#include <cstdarg>

namespace kest {

namespace {
// istring and std::string are distinct types, so each shared routine's std::string result is
// copied into a new istring.
istring make(const std::string& s) {
    return istring(s.data(), s.size());
}
} // namespace

istring istring::hex_encode() const {
    return make(detail::hex_encode(view(), false));
}

istring istring::hex_encode_upper() const {
    return make(detail::hex_encode(view(), true));
}

bool istring::is_valid_utf8() const noexcept {
    return detail::is_valid_utf8(view());
}

istring istring::html_escape() const {
    return make(detail::html_escape(view()));
}

istring istring::html_unescape() const {
    // true makes the decoder accept "X" as the hex marker and entity names in any case, matching
    // the class's own comparisons.
    return make(detail::html_unescape(view(), true));
}

istring istring::url_encode(const istring& keep) const {
    return make(detail::url_encode(view(), keep.view(), true));
}

istring istring::url_decode() const {
    return make(detail::url_decode(view()));
}

istring istring::base64_encode(int variant, bool padded) const {
    return make(detail::base64_encode(view(), variant, padded));
}

istring istring::base64_decode(int variant) const {
    return make(detail::base64_decode(view(), variant));
}

istring istring::base64_decode_lenient(int variant) const {
    return make(detail::base64_decode_lenient(view(), variant));
}

istring istring::base64_decode_strict(int variant, bool padded) const {
    return make(detail::base64_decode_strict(view(), variant, padded));
}

int istring::append_vformat(const char* format, va_list args) {
    // Formatting into a separate piece first means a %s argument that points into this istring's
    // buffer is fully read before the append can reallocate it. On failure, -1 is returned and the
    // text is left unchanged.
    std::string piece;
    const int length = detail::vformat(piece, format, args);
    if (length < 0)
        return -1;
    std_base::append(piece.data(), piece.size());
    return length;
}

int istring::append_format(const char* format, ...) {
    va_list args;
    // The list is started and ended here around a single call; vformat copies it for its measuring
    // pass.
    va_start(args, format);
    const int length = append_vformat(format, args);
    va_end(args);
    return length;
}

std::vector<istring> istring::split(const char& delimiter, char quote) const {
    // The view carries nocase_traits, so the shared routine gets the text under this class's
    // case-insensitive traits and builds istring pieces.
    return detail::split<istring>(std::basic_string_view<char, nocase_traits>(data(), size()),
                                  delimiter, quote);
}

istring istring::normalize_path() const {
    // The result of the shared routine is converted back through istring's constructor.
    return istring(
        detail::normalize_path(std::basic_string_view<char, nocase_traits>(data(), size())));
}

} // namespace kest
