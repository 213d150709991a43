/*
 * Every member funnels into std::basic_string once its arguments pass the detail checks:
 * checked_text for C strings, checked_chars for counted pointers and checked_pos for positions,
 * plus checked_count and check_growth for lengths. Mutators return self(), the object cast down to
 * Derived. substr and positional erase are lenient about out-of-range positions instead of
 * throwing. Derived text such as substrings, concatenations and case copies is built in a plain
 * std_base buffer and then moved into a Derived through the rvalue constructor, so each result
 * costs one allocation. Equality and ordering are friends found by argument lookup on Derived.
 */
#pragma once

// The layer that every string class of the library shares: kest::string, kest::istring,
// kest::wstring and kest::iwstring derive from basic_text<CharT, Traits, Derived>, which derives
// from std::basic_string<CharT, Traits> and adds no data. Every operation is written once here
// over CharT and Traits (comparisons, searches and replace_all go through Traits, so a
// case-insensitive traits class makes them case-insensitive) and returns Derived, so chained
// calls keep the class.
//
// A class plugs in as
//     class istring : public basic_text<char, nocase_traits, istring> {
//     public:
//         using basic_text::basic_text;
//         using basic_text::operator=;
//         ...
//     };
// and may hide any member with one of its own. ltrim and rtrim ask Derived::is_trim_space, so
// a class may declare its own static is_trim_space(CharT).

#include "kest/string/ascii.h"
#include "kest/string/string_error.h"
#include "kest/string/text_conversions.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kest {

// ordering is std::strong_ordering only with the standard traits; any other Traits gets
// std::weak_ordering, because such traits can make differing texts compare as equivalent.
template <class CharT, class Traits, class Derived>
class basic_text : public text_conversions<CharT, Traits> {
    using conversions = text_conversions<CharT, Traits>;

public:
    using std_base = std::basic_string<CharT, Traits>;
    using std_base::npos;
    using typename std_base::const_iterator;
    using typename std_base::iterator;
    using typename std_base::size_type;
    using typename std_base::traits_type;
    using typename std_base::value_type;
    using ordering = std::conditional_t<std::is_same_v<Traits, std::char_traits<CharT>>,
                                        std::strong_ordering, std::weak_ordering>;

    // Construction.

    basic_text() = default;
    // The start position goes through detail::checked_pos before the base constructor uses it;
    // count is then clamped by the standard constructor.
    basic_text(const std_base& s, size_type pos, size_type count)
        : conversions(s, detail::checked_pos(pos, s.size(), "basic_string::basic_string"), count) {}
    // With 0 and npos, or with s alone, this is the copy constructor.
    basic_text(const Derived& s, size_type pos, size_type count = npos)
        : conversions(s, detail::checked_pos(pos, s.size(), "basic_string::basic_string"), count) {}
    // The first min(count, size) characters of s.
    basic_text(const std_base& s, size_type count = npos) : conversions(s, 0, count) {}
    // Takes over the buffer of a standard string without copying, which lets std_base results
    // become Derived cheaply.
    basic_text(std_base&& s) noexcept : conversions(std::move(s)) {}
    // Explicit, so a lone CharT never converts to a text by accident.
    explicit basic_text(CharT c) : conversions(1, c) {}
    basic_text(const CharT* text) : conversions(detail::checked_text(text)) {}
    // checked_chars screens the pointer against count and returns the pointer the base constructor
    // uses.
    basic_text(const CharT* chars, size_type count)
        : conversions(detail::checked_chars(chars, count), count) {}
    // Only for char texts; raw bytes are reinterpreted as char and go through the checked
    // pointer-and-count constructor.
    basic_text(const unsigned char* chars, size_type count) requires std::is_same_v<CharT, char>
        : basic_text(reinterpret_cast<const char*>(chars), count) {}
    // checked_count throws length_error before the base allocates when count exceeds max_size.
    basic_text(size_type count, CharT c) : conversions(checked_count(count), c) {}
    template <std::input_iterator It>
    basic_text(It first, It last) : conversions(first, last) {}
    basic_text(std::initializer_list<CharT> chars) : conversions(chars) {}
    // Explicit and limited to views with the same Traits, so case rules are never mixed silently.
    explicit basic_text(std::basic_string_view<CharT, Traits> view) : conversions(view) {}

    // Views and substrings.

    const std_base& str() const noexcept { return *this; }
    // The mutable form hands out the standard base itself, so edits through it bypass every check
    // here.
    std_base& str() noexcept { return *this; }

    // Lenient: empty, not an exception, when pos is at or past the end.
    Derived substr(size_type pos = 0, size_type count = npos) const {
        // Example: "abc".substr(5) gives "" here, where the standard substr would throw
        // out_of_range.
        if (pos >= this->size()) {
            return Derived();
        }
        // The standard substring is moved into Derived through the rvalue std_base constructor.
        return Derived(std_base::substr(pos, count));
    }

    // Insertion, before the character at pos.

    using std_base::insert;
    // Each insert checks its positions first and then delegates, returning Derived& so chained
    // calls keep the class.
    Derived& insert(size_type pos, const std_base& s) {
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::insert(pos, s);
        return self();
    }
    // The source position is checked against s before the target position is checked against this
    // text.
    Derived& insert(size_type pos, const std_base& s, size_type from, size_type count) {
        detail::checked_pos(from, s.size(), "basic_string::insert");
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::insert(pos, s, from, count);
        return self();
    }
    // The C string is refused when null before the position is looked at.
    Derived& insert(size_type pos, const CharT* text) {
        detail::checked_text(text);
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::insert(pos, text);
        return self();
    }
    Derived& insert(size_type pos, const CharT* chars, size_type count) {
        chars = detail::checked_chars(chars, count);
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::insert(pos, chars, count);
        return self();
    }
    Derived& insert(size_type pos, size_type count, CharT c) {
        detail::checked_pos(pos, this->size(), "basic_string::insert");
        std_base::insert(pos, count, c);
        return self();
    }

    // Every prepend is the matching insert at position 0, so it gets the same checks.
    Derived& prepend(const std_base& s) { return insert(0, s); }
    Derived& prepend(const std_base& s, size_type from, size_type count) {
        return insert(0, s, from, count);
    }
    Derived& prepend(const CharT* text) { return insert(0, text); }
    Derived& prepend(const CharT* chars, size_type count) { return insert(0, chars, count); }
    Derived& prepend(size_type count, CharT c) { return insert(0, count, c); }
    Derived& prepend(CharT c) { return insert(0, 1, c); }

    // Erasing. The positional form is lenient: a position at or past the end does nothing.

    using std_base::erase;
    // count is taken as "up to the end" once it reaches the characters left. Example:
    // "hello".erase(3, 10) has 2 left after 3, so resize(3) gives "hel"; erase(9) and erase(1, 0)
    // leave the text unchanged.
    Derived& erase(size_type pos = 0, size_type count = npos) {
        const size_type size = this->size();
        if (pos >= size || count == 0) {
            return self();
        }
        if (count >= size - pos) {
            std_base::resize(pos);
        } else {
            std_base::erase(pos, count);
        }
        return self();
    }

    // Replacing the range (pos, count).

    using std_base::replace;
    // Positional replace overloads check pos and delegate; count past the end is clamped by the
    // standard replace.
    Derived& replace(size_type pos, size_type count, const std_base& s) {
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::replace(pos, count, s);
        return self();
    }
    Derived& replace(size_type pos, size_type count, const std_base& s, size_type from,
                     size_type length) {
        detail::checked_pos(from, s.size(), "basic_string::replace");
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::replace(pos, count, s, from, length);
        return self();
    }
    Derived& replace(size_type pos, size_type count, const CharT* chars, size_type length) {
        chars = detail::checked_chars(chars, length);
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::replace(pos, count, chars, length);
        return self();
    }
    Derived& replace(size_type pos, size_type count, const CharT* text) {
        detail::checked_text(text);
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::replace(pos, count, text);
        return self();
    }
    Derived& replace(size_type pos, size_type count, size_type copies, CharT c) {
        detail::checked_pos(pos, this->size(), "basic_string::replace");
        std_base::replace(pos, count, copies, c);
        return self();
    }
    // The iterator forms check nothing themselves; first and last must point into this text, as
    // the standard requires.
    Derived& replace(const_iterator first, const_iterator last, const std_base& s) {
        std_base::replace(first, last, s);
        return self();
    }
    Derived& replace(const_iterator first, const_iterator last, const CharT* chars,
                     size_type length) {
        std_base::replace(first, last, detail::checked_chars(chars, length), length);
        return self();
    }
    Derived& replace(const_iterator first, const_iterator last, const CharT* text) {
        std_base::replace(first, last, detail::checked_text(text));
        return self();
    }
    Derived& replace(const_iterator first, const_iterator last, size_type copies, CharT c) {
        std_base::replace(first, last, copies, c);
        return self();
    }

    // Replaces every occurrence of search, left to right, never rescanning inserted text.
    // True when anything was replaced. An empty search text matches nothing. One pass.
    bool replace_all(const Derived& search, const Derived& replacement) {
        // Builds the result in a separate buffer and swaps it in at the end, so this text is
        // untouched if an append throws. Matching goes through Traits. Example: "aaa" with search
        // "aa" and replacement "b" matches at 0, resumes at 2, finds nothing more and gives "ba".
        const size_type length = search.size();
        if (length == 0) {
            return false;
        }
        size_type hit = std_base::find(search.data(), 0, length);
        if (hit == npos) {
            return false;
        }
        std_base result;
        size_type from = 0;
        do {
            result.append(this->data() + from, hit - from);
            result.append(replacement.data(), replacement.size());
            // Scanning resumes after the match in the original text, so a replacement that
            // contains the search text is never matched again.
            from = hit + length;
            hit = std_base::find(search.data(), from, length);
        } while (hit != npos);
        result.append(this->data() + from, this->size() - from);
        std_base::swap(result);
        return true;
    }

    // Assignment.

    using std_base::assign;
    Derived& assign(const std_base& s) {
        std_base::assign(s);
        return self();
    }
    // Takes over the buffer of the moved-from standard string.
    Derived& assign(std_base&& s) noexcept {
        std_base::assign(std::move(s));
        return self();
    }
    Derived& assign(const std_base& s, size_type pos, size_type count) {
        detail::checked_pos(pos, s.size(), "basic_string::assign");
        std_base::assign(s, pos, count);
        return self();
    }
    Derived& assign(const CharT* chars, size_type count) {
        std_base::assign(detail::checked_chars(chars, count), count);
        return self();
    }
    Derived& assign(const CharT* text) {
        std_base::assign(detail::checked_text(text));
        return self();
    }
    Derived& assign(size_type count, CharT c) {
        std_base::assign(count, c);
        return self();
    }
    Derived& assign(CharT c) {
        std_base::assign(1, c);
        return self();
    }
    // Every assignment forwards to assign, so the null check applies and Derived& is returned.
    Derived& operator=(const std_base& s) { return assign(s); }
    Derived& operator=(std_base&& s) noexcept { return assign(std::move(s)); }
    Derived& operator=(const CharT* text) { return assign(text); }
    Derived& operator=(CharT c) { return assign(c); }
    Derived& operator=(std::initializer_list<CharT> chars) {
        std_base::assign(chars);
        return self();
    }

    // Appending.

    using std_base::append;
    // Appends delegate to the standard ones; the pointer forms add null and growth checks.
    Derived& append(const std_base& s) {
        std_base::append(s);
        return self();
    }
    Derived& append(const std_base& s, size_type pos, size_type count) {
        detail::checked_pos(pos, s.size(), "basic_string::append");
        std_base::append(s, pos, count);
        return self();
    }
    // check_growth runs before anything is copied, throwing length_error when size plus count
    // would pass max_size.
    Derived& append(const CharT* chars, size_type count) {
        chars = detail::checked_chars(chars, count);
        check_growth(count);
        std_base::append(chars, count);
        return self();
    }
    Derived& append(const CharT* text) {
        // The length is measured only after the null check, then the counted append adds the
        // growth check.
        return append(text, Traits::length(detail::checked_text(text)));
    }
    Derived& append(size_type count, CharT c) {
        std_base::append(count, c);
        return self();
    }
    Derived& append(CharT c) {
        std_base::push_back(c);
        return self();
    }
    Derived& operator+=(const std_base& s) { return append(s); }
    Derived& operator+=(const CharT* text) { return append(text); }
    Derived& operator+=(CharT c) { return append(c); }
    Derived& operator+=(std::initializer_list<CharT> chars) {
        std_base::append(chars);
        return self();
    }

    // Comparison: byte order through Traits, then the shorter text first.

    using std_base::compare;
    // compare overloads screen C strings and positions before the standard compare, which orders
    // through Traits and then by length.
    int compare(const CharT* text) const { return std_base::compare(detail::checked_text(text)); }
    int compare(size_type pos, size_type count, const std_base& s) const {
        detail::checked_pos(pos, this->size(), "basic_string::compare");
        return std_base::compare(pos, count, s);
    }
    int compare(size_type pos, size_type count, const CharT* text) const {
        detail::checked_text(text);
        detail::checked_pos(pos, this->size(), "basic_string::compare");
        return std_base::compare(pos, count, text);
    }
    int compare(size_type pos, size_type count, const CharT* chars, size_type length) const {
        chars = detail::checked_chars(chars, length);
        detail::checked_pos(pos, this->size(), "basic_string::compare");
        return std_base::compare(pos, count, chars, length);
    }

    // The standard searches, refusing a null C string.

    using std_base::find;
    using std_base::find_first_not_of;
    using std_base::find_first_of;
    using std_base::find_last_not_of;
    using std_base::find_last_of;
    using std_base::rfind;
// Generates two guarded overloads for each search: a C string with a default start, and a counted
// pointer. The second argument is the default start: 0 for forward searches, npos for backward
// ones.
#define KEST_GUARDED_SEARCH(name, first)                                                           \
    size_type name(const CharT* text, size_type pos = first) const {                               \
        return std_base::name(detail::checked_text(text), pos);                                    \
    }                                                                                              \
    size_type name(const CharT* chars, size_type pos, size_type count) const {                     \
        return std_base::name(detail::checked_chars(chars, count), pos, count);                    \
    }
    KEST_GUARDED_SEARCH(find, 0)
    KEST_GUARDED_SEARCH(rfind, npos)
    KEST_GUARDED_SEARCH(find_first_of, 0)
    KEST_GUARDED_SEARCH(find_last_of, npos)
    KEST_GUARDED_SEARCH(find_first_not_of, 0)
    KEST_GUARDED_SEARCH(find_last_not_of, npos)
#undef KEST_GUARDED_SEARCH

    // Index of the first character at or after start whose membership in set equals in_set.
    // With skip_quoted, a quote character and everything up to the next one are passed over;
    // an unclosed quote gives npos.
    size_type find_first_in_set(const Derived& set, size_type start = 0, bool in_set = true,
                                bool skip_quoted = false, CharT quote = CharT('"')) const {
        // Membership is tested with Traits::find, so a case-insensitive Traits ignores case in
        // set. With skip_quoted the quote character itself is never tested against set. Example:
        // on the text "x y" z (quotes included) with set " " and skip_quoted, index 0 opens a
        // quote closed at 4, so the scan resumes at 5 and returns 5.
        const CharT* chars = this->data();
        const size_type size = this->size();
        for (size_type i = start; i < size; ++i) {
            if (skip_quoted && chars[i] == quote) {
                const size_type close = std_base::find(quote, i + 1);
                if (close == npos) {
                    return npos;
                }
                // The loop's ++i then moves past the closing quote.
                i = close;
                continue;
            }
            const bool found = Traits::find(set.data(), set.size(), chars[i]) != nullptr;
            if (found == in_set) {
                return i;
            }
        }
        return npos;
    }

    using std_base::ends_with;
    using std_base::starts_with;
    // A text longer than this one fails on the length test before any character is compared.
    bool starts_with(const CharT* text) const {
        const size_type length = Traits::length(detail::checked_text(text));
        return length <= this->size() && Traits::compare(this->data(), text, length) == 0;
    }
    // An empty text never starts or ends with a character.
    bool starts_with(CharT c) const noexcept {
        return !this->empty() && Traits::eq(this->front(), c);
    }
    bool ends_with(const CharT* text) const {
        const size_type length = Traits::length(detail::checked_text(text));
        // Compares the last length characters, so an empty C string matches any text.
        return length <= this->size() &&
               Traits::compare(this->data() + (this->size() - length), text, length) == 0;
    }
    bool ends_with(CharT c) const noexcept {
        return !this->empty() && Traits::eq(this->back(), c);
    }

    // Derived text.

    Derived left(size_type count) const {
        // Goes through the (std_base, count) constructor, so a count past the end gives the whole
        // text.
        return Derived(str(), count);
    }
    // The characters after pos, the one at pos excluded.
    Derived after(size_type pos) const {
        // npos is tested first because npos + 1 wraps to 0. Example: "key=value".after(3) gives
        // "value", and after(8), the last index, gives "".
        if (pos == npos || pos + 1 >= this->size()) {
            return Derived();
        }
        return Derived(std_base::substr(pos + 1));
    }
    // Only ASCII letters change case; every other character unit, including bytes of 128 and up,
    // is copied as it is.
    Derived to_lower() const {
        Derived result(self());
        for (CharT& c : result) {
            c = ascii::to_lower(c);
        }
        return result;
    }
    Derived to_upper() const {
        Derived result(self());
        for (CharT& c : result) {
            c = ascii::to_upper(c);
        }
        return result;
    }
    Derived reverse() const {
        // Reverses character units one by one through the iterator constructor.
        return Derived(this->rbegin(), this->rend());
    }

    // Trimming and chopping, in place.

    static constexpr bool is_trim_space(CharT c) noexcept {
        // The default trim set is space and the characters from tab through carriage return.
        return ascii::is_space(c);
    }
    // Counts the leading spaces first, then removes them with one erase; Derived::is_trim_space
    // lets a class's own set win.
    Derived& ltrim() {
        const CharT* chars = this->data();
        size_type i = 0;
        while (i < this->size() && Derived::is_trim_space(chars[i])) {
            ++i;
        }
        std_base::erase(0, i);
        return self();
    }
    Derived& rtrim() {
        const CharT* chars = this->data();
        size_type keep = this->size();
        while (keep > 0 && Derived::is_trim_space(chars[keep - 1])) {
            --keep;
        }
        std_base::resize(keep);
        return self();
    }
    Derived& trim() {
        // Trimming the right end first leaves fewer characters for ltrim's erase to shift.
        rtrim();
        return ltrim();
    }
    Derived& chop(size_type count) {
        // Example: "abc".chop(1) gives "ab"; any count of 3 or more gives "".
        std_base::resize(count >= this->size() ? 0 : this->size() - count);
        return self();
    }

    // Equality and order. Against a character, == tests for that one-character text while the
    // ordering compares with the C string made of the character and a NUL.

    friend bool operator==(const Derived& a, const Derived& b) noexcept {
        // Sizes are compared first, so Traits::compare runs only over equal lengths.
        return a.size() == b.size() && Traits::compare(a.data(), b.data(), a.size()) == 0;
    }
    friend bool operator==(const Derived& a, const std_base& b) noexcept {
        return a.size() == b.size() && Traits::compare(a.data(), b.data(), a.size()) == 0;
    }
    friend bool operator==(const Derived& a, const CharT* b) {
        return a.compare(b) == 0;
    }
    friend bool operator==(const Derived& a, CharT c) noexcept {
        return a.size() == 1 && Traits::eq(a.front(), c);
    }
    friend ordering operator<=>(const Derived& a, const Derived& b) noexcept {
        // The compare is qualified so the standard compare is used even when Derived declares its
        // own.
        return to_ordering(a.std_base::compare(b));
    }
    friend ordering operator<=>(const Derived& a, const std_base& b) noexcept {
        return to_ordering(a.std_base::compare(b));
    }
    friend ordering operator<=>(const Derived& a, const CharT* b) {
        return to_ordering(a.compare(b));
    }
    friend ordering operator<=>(const Derived& a, CharT c) noexcept {
        // The character becomes a NUL-terminated C string; with c equal to NUL it measures as the
        // empty text, so only an empty text is equivalent to it.
        const CharT text[2] = {c, CharT()};
        return to_ordering(a.std_base::compare(text));
    }

    // Concatenation: one buffer, a copy of one operand and one append.

    friend Derived operator+(const Derived& a, const Derived& b) {
        // join reserves the full length once and appends both operands.
        return join(a, b);
    }
    friend Derived operator+(const Derived& a, const std_base& b) {
        return join(a, b);
    }
    friend Derived operator+(const std_base& a, const Derived& b) {
        return join(a, b);
    }
    friend Derived operator+(const Derived& a, std_base&& b) {
        return join(a, b);
    }
    friend Derived operator+(std_base&& a, const Derived& b) {
        // The right operand is appended into the temporary's own buffer, which then moves into
        // Derived.
        a.append(b);
        return Derived(std::move(a));
    }
    friend Derived operator+(const CharT* a, const Derived& b) {
        // The length is measured after the null check, so the reserve knows the total.
        const size_type length = Traits::length(detail::checked_text(a));
        std_base result;
        result.reserve(length + b.size());
        result.append(a, length).append(b);
        return Derived(std::move(result));
    }
    friend Derived operator+(const Derived& a, const CharT* b) {
        const size_type length = Traits::length(detail::checked_text(b));
        // The growth check refuses before the reserve and the copy.
        a.check_growth(length);
        std_base result;
        result.reserve(a.size() + length);
        result.append(a).append(b, length);
        return Derived(std::move(result));
    }
    friend Derived operator+(CharT c, const Derived& b) {
        std_base result;
        result.reserve(b.size() + 1);
        result.push_back(c);
        result.append(b);
        return Derived(std::move(result));
    }
    friend Derived operator+(const Derived& a, CharT c) {
        Derived result(a);
        result.push_back(c);
        return result;
    }
    // A temporary on the left is extended in place.
    friend Derived operator+(Derived&& a, const Derived& b) {
        // append returns Derived&; std::move lets the result be move-constructed from the extended
        // temporary.
        return std::move(a.append(b));
    }
    friend Derived operator+(Derived&& a, const std_base& b) {
        return std::move(a.append(b));
    }
    friend Derived operator+(Derived&& a, std_base&& b) {
        return std::move(a.append(b));
    }
    friend Derived operator+(Derived&& a, const CharT* b) {
        return std::move(a.append(b));
    }
    friend Derived operator+(Derived&& a, CharT c) {
        return std::move(a.append(c));
    }

    // Writes as the standard insertion does: width, fill and adjustment apply.
    friend std::basic_ostream<CharT>& operator<<(std::basic_ostream<CharT>& out, const Derived& s) {
        // Passing a string_view lets the standard view insertion apply width, fill and adjustment.
        return out << std::basic_string_view<CharT>(s.data(), s.size());
    }

private:
    // The cast is valid only because every user derives as Derived, per the pattern in the file
    // comment.
    Derived& self() noexcept {
        return static_cast<Derived&>(*this);
    }
    const Derived& self() const noexcept {
        return static_cast<const Derived&>(*this);
    }

    static size_type checked_count(size_type count) {
        // The limit is taken from an empty std_base, since static members have no object to ask.
        if (count > std_base().max_size()) {
            detail::throw_length_error("basic_string::_M_create");
        }
        return count;
    }
    // Refuses before anything is copied.
    void check_growth(size_type count) const {
        // Written as a subtraction so that size plus count cannot overflow. Example: with size
        // equal to max_size, any count above 0 throws.
        if (count > this->max_size() - this->size()) {
            detail::throw_length_error("basic_string::append");
        }
    }
    static ordering to_ordering(int difference) noexcept {
        // Only the sign of the compare result matters; 0 maps to equivalent, which strong_ordering
        // also provides.
        return difference < 0   ? ordering::less
               : difference > 0 ? ordering::greater
                                : ordering::equivalent;
    }
    // A template so any pair of operands offering data() and size() joins in one reserved buffer.
    template <class Left, class Right>
    static Derived join(const Left& a, const Right& b) {
        std_base result;
        result.reserve(a.size() + b.size());
        result.append(a.data(), a.size()).append(b.data(), b.size());
        return Derived(std::move(result));
    }
};

} // namespace kest
