#include "kest/json/json_number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace kest {
namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

char lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool word_at(std::string_view text, std::size_t pos, std::string_view word) noexcept {
    if (text.size() - pos < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[pos + i]) != word[i])
            return false;
    return true;
}

// Powers of ten that the 64-bit mantissa of a long double holds exactly.
constexpr int exact_power_limit = 27;
constexpr auto exact_powers = [] {
    struct table {
        long double value[exact_power_limit + 1];
    } t{};
    long double p = 1;
    for (int i = 0; i <= exact_power_limit; ++i, p *= 10)
        t.value[i] = p;
    return t;
}();

// The "C" locale's strtold for the cases the exact path cannot take.
long double convert_slow(std::string_view token) noexcept {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char small[128];
    std::string large;
    const char* start;
    if (token.size() < sizeof small) {
        token.copy(small, token.size());
        small[token.size()] = '\0';
        start = small;
    } else {
        large.assign(token);
        start = large.c_str();
    }
    return strtold_l(start, nullptr, c_locale);
}

} // namespace

json_number_scan json_scan_number(std::string_view text) noexcept {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        // Words are taken only behind a sign: a value never begins with a letter.
        constexpr long double inf = std::numeric_limits<long double>::infinity();
        if (word_at(text, pos, "infinity"))
            return {pos + 8, negative ? -inf : inf};
        if (word_at(text, pos, "inf"))
            return {pos + 3, negative ? -inf : inf};
        if (word_at(text, pos, "nan")) {
            const long double nan = std::numeric_limits<long double>::quiet_NaN();
            return {pos + 3, negative ? -nan : nan};
        }
    }

    std::uint64_t mantissa = 0;
    int significant = 0;   // digits in mantissa, leading zeros not counted
    int dropped = 0;       // significant digits beyond what mantissa holds
    int decimal_shift = 0; // digits after the point taken into mantissa
    std::size_t digits = 0;
    for (; pos < text.size() && is_digit(text[pos]); ++pos, ++digits) {
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(text[pos] - '0');
            if (mantissa != 0)
                ++significant;
        } else {
            ++dropped;
        }
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        for (; pos < text.size() && is_digit(text[pos]); ++pos, ++digits) {
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(text[pos] - '0');
                if (mantissa != 0)
                    ++significant;
                ++decimal_shift;
            } else {
                ++dropped;
            }
        }
    }
    if (digits == 0)
        return {0, 0}; // a sign or point that begins no number

    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        bool exponent_negative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            exponent_negative = text[e] == '-';
            ++e;
        }
        if (e < text.size() && is_digit(text[e])) {
            for (; e < text.size() && is_digit(text[e]); ++e)
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[e] - '0');
            if (exponent_negative)
                exponent = -exponent;
            pos = e;
        }
    }

    // Exact operands and one correctly rounded operation give the correctly
    // rounded result; everything else goes through strtold.
    const long shift = exponent - decimal_shift;
    long double value;
    if (dropped == 0 && shift >= -exact_power_limit && shift <= exact_power_limit) {
        const auto m = static_cast<long double>(mantissa);
        value = shift >= 0 ? m * exact_powers.value[shift] : m / exact_powers.value[-shift];
        if (negative)
            value = -value;
    } else {
        value = convert_slow(text.substr(0, pos));
    }
    return {pos, value};
}

} // namespace kest
