/*
 * Percent-encodes and decodes URL text byte by byte. A compile-time table of 256 flags marks the
 * unreserved bytes. url_encode copies that table, adds the caller's keep bytes, and counts the
 * bytes to escape so that its output is sized exactly. It then writes each byte either as itself
 * or as "%" and two upper-case hex digits. url_decode writes into a buffer as long as its input,
 * because decoding never lengthens text, and trims the buffer to the bytes written.
 */
#include "kest/string/url_coding.h"

#include "kest/codec/hex.h"

#include <array>
#include <cstdint>

namespace kest::detail {

namespace {

constexpr std::array<bool, 256> make_unreserved() {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        t[static_cast<std::size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = true;
    for (char c : {'~', '_', '-', '.'})
        t[static_cast<unsigned char>(c)] = true;
    return t;
}
constexpr std::array<bool, 256> unreserved = make_unreserved();

} // namespace

std::string url_encode(std::string_view text, std::string_view keep, bool ignore_case) {
    // A copy, so the keep bytes of one call never reach the shared table.
    std::array<bool, 256> stay = unreserved;
    for (const char k : keep) {
        const auto u = static_cast<unsigned char>(k);
        stay[u] = true;
        // 32 is the ASCII distance between the two cases: a keep byte 'G' (71) also keeps 'g'
        // (103).
        if (ignore_case && u >= 'A' && u <= 'Z')
            stay[u + 32u] = true;
        if (ignore_case && u >= 'a' && u <= 'z')
            stay[u - 32u] = true;
    }
    // Sized exactly by a counting pass, then written directly.
    std::size_t escaped = 0;
    for (const char c : text) {
        escaped += stay[static_cast<unsigned char>(c)] ? 0u : 1u;
    }
    // For example "a b" has one byte to escape, so the output is 3 + 2 = 5 characters, "a%20b".
    std::string out(text.size() + 2 * escaped, '\0');
    char* w = out.data();
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (stay[u]) {
            *w++ = c;
        } else {
            w[0] = '%';
            // High nibble first: the byte 0xE9 becomes "%E9".
            w[1] = hex_digits_upper[u >> 4];
            w[2] = hex_digits_upper[u & 15];
            w += 3;
        }
    }
    return out;
}

std::string url_decode(std::string_view text) {
    // Each escape turns three input bytes into one output byte, so the input's length is an upper
    // bound.
    std::string out(text.size(), '\0');
    char* w = out.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c != '%') {
            *w++ = c;
            ++i;
            continue;
        }
        // Both digits must lie inside the text: for "%4" at the end, i + 2 equals n and the test
        // fails.
        if (i + 2 < n) {
            const std::uint8_t hi = hex_digit_value(text[i + 1]);
            const std::uint8_t lo = hex_digit_value(text[i + 2]);
            // 255 marks a character that is not a hex digit.
            if (hi != 255 && lo != 255) {
                *w++ = static_cast<char>((hi << 4) | lo);
                i += 3;
                continue;
            }
        }
        // Only the '%' is skipped and the bytes after it are copied as they are, so "%zz" becomes
        // "zz".
        ++i; // a stray '%' is dropped
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

} // namespace kest::detail
