#pragma once
// Character traits that ignore the case of ASCII letters ("C" locale folding:
// only A-Z and a-z are affected; bytes from 128 up compare as themselves).

#include <cstddef>
#include <string>

namespace kest {

struct nocase_traits : std::char_traits<char> {
    static constexpr unsigned char fold(char c) noexcept {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
    }
    static constexpr bool eq(char a, char b) noexcept { return fold(a) == fold(b); }
    static constexpr bool lt(char a, char b) noexcept { return fold(a) < fold(b); }
    // All n characters take part: a NUL both texts share is an ordinary
    // character, so "a\0b" and "a\0c" differ.
    static int compare(const char* a, const char* b, std::size_t n) noexcept;
    static const char* find(const char* s, std::size_t n, char c) noexcept {
        const unsigned char folded = fold(c);
        for (std::size_t i = 0; i < n; ++i) {
            if (fold(s[i]) == folded)
                return s + i;
        }
        return nullptr;
    }
};

} // namespace kest
