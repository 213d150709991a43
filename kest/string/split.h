#pragma once
// Splitting at one delimiter outside quoted sections, for every string class.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kest::detail {

// End of the piece that starts at begin: the first delimiter outside a quoted
// section, or the end of the text. The opening quote is matched exactly; the
// delimiter and the closing quote through the traits (case-insensitive classes
// ignore case there).
template <class CharT, class Traits>
std::size_t piece_end(std::basic_string_view<CharT, Traits> text, std::size_t begin,
                      CharT delimiter, CharT quote) noexcept {
    std::size_t i = begin;
    while (i < text.size()) {
        const CharT c = text[i];
        if (c == quote) {
            std::size_t close = i + 1;
            while (close < text.size() && !Traits::eq(text[close], quote))
                ++close;
            if (close >= text.size())
                return text.size(); // unclosed: runs to the end
            i = close + 1;
        } else if (Traits::eq(c, delimiter)) {
            return i;
        } else {
            ++i;
        }
    }
    return text.size();
}

// The pieces in text order; runs of delimiters give no empty pieces and quote
// characters stay in the pieces. Result is built from (pointer, count).
template <class Result, class CharT, class Traits>
std::vector<Result> split(std::basic_string_view<CharT, Traits> text, CharT delimiter,
                          CharT quote) {
    std::vector<Result> pieces;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && Traits::eq(text[pos], delimiter))
            ++pos;
        if (pos >= text.size())
            break;
        const std::size_t end = piece_end(text, pos, delimiter, quote);
        pieces.emplace_back(text.data() + pos, end - pos);
        pos = end;
    }
    return pieces;
}

} // namespace kest::detail
