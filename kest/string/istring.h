#pragma once
// kest::istring: the case-insensitive counterpart of kest::string, for header
// names, hosts, cookie attributes and settings words. Every comparison and
// character test ignores the case of ASCII letters.

#include "kest/string/basic_text.h"
#include "kest/string/nocase_traits.h"
#include "kest/string/string.h"

#include <algorithm>
#include <compare>
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

class istring : public basic_text<char, nocase_traits, istring> {
public:
    using basic_text::basic_text;
    using basic_text::operator=;

    // A case-insensitive copy of a kest::string (or any std::string): the range
    // (pos, count); pos past the end throws std::out_of_range.
    istring(const std::string& s, size_type pos = 0, size_type count = npos)
        : basic_text(
              std_base(s.data() + detail::checked_pos(pos, s.size(), "basic_string::basic_string"),
                       std::min(count, s.size() - pos))) {}

    // The characters as a std::string: a copy, since the two string types are
    // distinct. view() serves callers that only read.
    std::string str() const { return std::string(data(), size()); }
    std::string_view view() const noexcept { return std::string_view(data(), size()); }

    // Not offered: counts of copies of a character in replace and assign.
    using basic_text::assign;
    using basic_text::replace;
    istring& replace(size_type pos, size_type count, size_type copies, char c) = delete;
    istring& replace(const_iterator first, const_iterator last, size_type copies, char c) = delete;
    istring& assign(size_type count, char c) = delete;

    // Mixing in a kest::string: it is copied into a case-insensitive text first.
    using basic_text::append;
    using basic_text::compare;
    using basic_text::insert;
    using basic_text::prepend;
    int compare(const std::string& s) const { return compare(istring(s)); }
    int compare(size_type pos, size_type count, const std::string& s) const {
        return compare(pos, count, istring(s));
    }
    istring& assign(const std::string& s) { return assign(istring(s)); }
    istring& assign(const std::string& s, size_type pos, size_type count) {
        detail::checked_pos(pos, s.size(), "basic_string::assign");
        return assign(istring(s, pos, count));
    }
    istring& operator=(const std::string& s) { return assign(s); }
    istring& prepend(const std::string& s) { return prepend(istring(s)); }
    istring& prepend(const std::string& s, size_type from, size_type count) {
        return insert(0, s, from, count);
    }
    istring& insert(size_type pos, const std::string& s) { return insert(pos, istring(s)); }
    istring& insert(size_type pos, const std::string& s, size_type from, size_type count) {
        detail::checked_pos(from, s.size(), "basic_string::insert");
        return insert(pos, istring(s, from, count));
    }
    istring& replace(size_type pos, size_type count, const std::string& s) {
        return replace(pos, count, istring(s));
    }
    istring& replace(size_type pos, size_type count, const std::string& s, size_type from,
                     size_type length) {
        detail::checked_pos(from, s.size(), "basic_string::replace");
        return replace(pos, count, istring(s, from, length));
    }
    istring& replace(const_iterator first, const_iterator last, const std::string& s) {
        return replace(first, last, istring(s));
    }
    istring& append(const std::string& s) { return append(istring(s)); }
    istring& operator+=(const std::string& s) { return append(s); }

    friend bool operator==(const istring& a, const std::string& b) noexcept {
        return a.size() == b.size() && traits_type::compare(a.data(), b.data(), a.size()) == 0;
    }
    friend std::weak_ordering operator<=>(const istring& a, const std::string& b) {
        return a.compare(b) <=> 0;
    }
    friend istring operator+(const istring& a, const std::string& b) { return a + istring(b); }
    friend istring operator+(istring&& a, const std::string& b) { return std::move(a.append(b)); }
    friend istring operator+(const std::string& a, const istring& b) { return istring(a) + b; }

    // Text codecs: as kest::string's, returning istring. html_unescape also takes
    // "X" as the hex marker and the entity names in any case.
    istring hex_encode() const;
    istring hex_encode_upper() const;
    bool is_valid_utf8() const noexcept;
    istring html_escape() const;
    istring html_unescape() const;
    istring url_encode(const istring& keep = istring()) const;
    istring url_decode() const;
    istring base64_encode(int variant = 0, bool padded = true) const;
    istring base64_decode(int variant = 0) const;
    istring base64_decode_lenient(int variant = 0) const;
    istring base64_decode_strict(int variant = 0, bool padded = true) const;
    int append_vformat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    int append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<istring> split(const char& delimiter, char quote = '"') const;
    istring normalize_path() const;

    // One-argument message pieces; there is no variadic form.
    static istring concat() { return istring(); }
    static istring concat(signed char value) { return istring(string::concat(value)); }
    static istring concat(unsigned char value) { return istring(string::concat(value)); }
    static istring concat(const char* text) { return istring(string::concat(text)); }
    static istring concat(const std_base& s) { return istring(s); }
    static istring concat(const istring& s) { return s; }
    static istring concat(const std::string& s) { return istring(s); }
};

static_assert(sizeof(istring) == sizeof(std::string), "kest::istring adds no data");

} // namespace kest

// Hashes the folded text, so that keys equal ignoring case hash alike.
template <>
struct std::hash<kest::istring> {
    std::size_t operator()(const kest::istring& s) const noexcept {
        std::string folded(s.size(), '\0');
        for (std::size_t i = 0; i < s.size(); ++i)
            folded[i] = static_cast<char>(kest::nocase_traits::fold(s[i]));
        return std::hash<std::string>{}(folded);
    }
};
