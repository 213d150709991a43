/*
 * Escapes and unescapes the five HTML special characters. html_escape looks up each byte in the
 * sorted entity table with find_entity and writes '&' followed by the stored name. html_unescape
 * scans for '&' and then tries either a numeric reference through read_number or the table's names
 * in order through same_name. When neither matches, it copies the '&' alone and resumes at the
 * next byte.
 */
#include "kest/string/html_escape.h"

#include <cstdint>

namespace kest::detail {

namespace {

struct entity {
    char character;
    std::string_view name; // between '&' and ';' inclusive of the ';'
};

// In ascending character order, so the escaper can halve the table.
constexpr entity entities[] = {
    {'"', "quot;"}, {'&', "amp;"}, {'\'', "apos;"}, {'<', "lt;"}, {'>', "gt;"},
};

const entity* find_entity(char c) noexcept {
    std::size_t low = 0;
    std::size_t high = std::size(entities);
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (entities[mid].character == c)
            return &entities[mid];
        // Bytes are compared as unsigned char, so a byte from 128 up sorts after every entry and
        // the search ends with nullptr.
        if (static_cast<unsigned char>(entities[mid].character) < static_cast<unsigned char>(c)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}

constexpr char fold(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool same_name(std::string_view a, std::string_view b, bool ignore_case) noexcept {
    if (!ignore_case)
        return a == b;
    // Callers pass equal lengths. The stored names are lowercase, so folding both sides lets
    // "AMP;" match.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

constexpr bool is_space(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr unsigned digit_value(char c) noexcept {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned>(c - 'A' + 10);
    // 255 is not below any base used here (10 or 16), so a non-digit ends the digit loop.
    return 255;
}

// The number of a numeric reference read as the unsigned 32-bit parse routine
// reads it (white space, '+', a "0x" prefix in base 16; '-' gives 0), bounded
// by the text. Returns the value, saturated, and sets end behind the number.
std::uint32_t read_number(std::string_view text, std::size_t pos, unsigned base, std::size_t& end) {
    end = pos;
    std::size_t i = pos;
    while (i < text.size() && is_space(text[i]))
        ++i;
    // end stays at pos, and the returned 0 makes the caller copy the reference as written.
    if (i < text.size() && text[i] == '-')
        return 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    // Only a lowercase "0x" is skipped, so "&#x0x41;" also gives 'A'.
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && text[i + 1] == 'x')
        i += 2;
    std::uint64_t value = 0;
    while (i < text.size() && digit_value(text[i]) < base) {
        value = value * base + digit_value(text[i]);
        if (value > 0xFFFFFFFFu)
            value = 0x100000000u; // saturated; keep consuming
        ++i;
    }
    end = i;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

} // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (const entity* e = find_entity(c)) {
            out.push_back('&');
            out.append(e->name);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string html_unescape(std::string_view text, bool ignore_case) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest[0] == '#') {
            std::size_t start = i + 2;
            unsigned base = 10;
            // 'X' counts as the hex marker only under ignore_case. Otherwise "&#X41;" reads no
            // digits, gives 0 and is copied as written.
            if (start < text.size() &&
                (text[start] == 'x' || (ignore_case && text[start] == 'X'))) {
                base = 16;
                ++start;
            }
            std::size_t end = start;
            // Example: "&#65abc;" reads 65 with end at 'a'. The next ';' is found after "abc", so
            // 'A' is written and i moves past that ';'.
            const std::uint32_t value = read_number(text, start, base, end);
            const std::size_t semicolon = text.find(';', end);
            // 0, values above one byte, and references with no ';' stay as written.
            if (value >= 1 && value <= 255 && semicolon != std::string_view::npos) {
                out.push_back(static_cast<char>(value));
                i = semicolon + 1;
                continue;
            }
        } else {
            const entity* match = nullptr;
            for (const entity& e : entities) {
                // The names include their ';', so "&amp" without a ';' does not match.
                if (rest.size() >= e.name.size() &&
                    same_name(rest.substr(0, e.name.size()), e.name, ignore_case)) {
                    match = &e;
                    break;
                }
            }
            if (match) {
                out.push_back(match->character);
                i += 1 + match->name.size();
                continue;
            }
        }
        // Only the '&' is consumed, so the text after it is scanned again: "&&amp;" gives "&&".
        out.push_back('&');
        ++i;
    }
    return out;
}

} // namespace kest::detail
