/*
 * Turns the text of an Expires attribute into seconds since the epoch. The text is split at
 * delimiter bytes into one time token, plain numbers and other words. The month comes from the
 * first word that names one, and year, day and month are then chosen from the numbers, with
 * pick_day_month deciding which small number is the day and which the month. The result goes
 * through kest::date_time, and a date its validation rejects yields 0.
 */
#include "kest/net/http/cookie_date.h"

#include "kest/string/date_time.h"
#include "kest/string/decimal_to_uchar.h"
#include "kest/string/string.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace kest::net::http {

namespace {

bool is_delimiter(char c) noexcept {
    // Letters, digits and ':' are never delimiters, and neither are control bytes other than TAB
    // or bytes from 0x7F up; every other printable ASCII byte is one.
    const auto b = static_cast<unsigned char>(c);
    return b == 0x09 || (b >= 0x20 && b <= 0x2F) || (b >= 0x3B && b <= 0x40) ||
           (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Only exactly eight characters in the form "hh:mm:ss" qualify; "8:49:37" is neither a time nor a
// number and ends up among the words.
bool is_time_token(const kest::istring& token) noexcept {
    return token.size() == 8 && is_digit(token[0]) && is_digit(token[1]) && token[2] == ':' &&
           is_digit(token[3]) && is_digit(token[4]) && token[5] == ':' && is_digit(token[6]) &&
           is_digit(token[7]);
}

// Month 1 to 12 from the first three letters of a word, 0 for none. The
// names are in ascending order for the halving search.
std::uint8_t month_of(const kest::istring& word) {
    struct entry {
        const char* name;
        std::uint8_t month;
    };
    static constexpr std::array<entry, 12> sorted = {{{"apr", 4},
                                                      {"aug", 8},
                                                      {"dec", 12},
                                                      {"feb", 2},
                                                      {"jan", 1},
                                                      {"jul", 7},
                                                      {"jun", 6},
                                                      {"mar", 3},
                                                      {"may", 5},
                                                      {"nov", 11},
                                                      {"oct", 10},
                                                      {"sep", 9}}};
    if (word.size() < 3)
        return 0;
    const kest::istring prefix = word.substr(0, 3);
    // The comparator places an entry before the prefix when its name sorts lower, so lower_bound
    // finds the first name not below the prefix, and the equality check then rejects a near miss.
    // "sep", "sept" and "september" all give 9.
    const auto it = std::lower_bound(
        sorted.begin(), sorted.end(), prefix,
        [](const entry& e, const kest::istring& p) { return p.compare(e.name) > 0; });
    return it != sorted.end() && prefix.compare(it->name) == 0 ? it->month : 0;
}

// Removes and returns the first number that passes the test.
std::optional<std::uint32_t> take_first(std::vector<std::uint32_t>& numbers,
                                        bool (*test)(std::uint32_t) noexcept) {
    const auto it = std::find_if(numbers.begin(), numbers.end(), test);
    if (it == numbers.end())
        return std::nullopt;
    const std::uint32_t value = *it;
    numbers.erase(it);
    return value;
}

bool above_1899(std::uint32_t n) noexcept {
    return n > 1899;
}

} // namespace

std::uint16_t pick_day_month(std::vector<std::uint32_t>& numbers) {
    const auto first_day = std::find_if(numbers.begin(), numbers.end(), valid_day);
    if (first_day == numbers.end())
        return 0;
    const auto month_after = std::find_if(std::next(first_day), numbers.end(), valid_month);
    std::vector<std::uint32_t>::iterator day;
    std::vector<std::uint32_t>::iterator month;
    // The day comes first when a valid month sits right after it, or when the first day-sized
    // number is above 12: [25, 3] gives day 25 and month 3. Otherwise the first number is the
    // month and the next valid day after it is the day: [3, 25] gives month 3 and day 25.
    if (month_after != numbers.end() && (month_after == std::next(first_day) || *first_day > 12)) {
        day = first_day;
        month = month_after;
    } else if (*first_day <= 12) {
        month = first_day;
        day = std::find_if(std::next(first_day), numbers.end(), valid_day);
        if (day == numbers.end())
            return 0;
    } else {
        // A first number above 12 with no month after it cannot be split, so 0.
        return 0;
    }
    // Day 6 and month 11 pack to 6 * 256 + 11 = 1547.
    const auto result = static_cast<std::uint16_t>(*day * 256 + *month);
    // The month always comes first when the day follows it, and vice versa.
    numbers.erase(std::max(day, month));
    numbers.erase(std::min(day, month));
    return result;
}

std::int64_t parse_cookie_date(const kest::istring& text) {
    std::optional<kest::istring> time;
    std::vector<std::uint32_t> numbers;
    std::vector<kest::istring> words;
    for (std::size_t pos = 0; pos < text.size();) {
        if (is_delimiter(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !is_delimiter(text[end]))
            ++end;
        const kest::istring token = text.substr(pos, end - pos);
        pos = end;
        if (is_time_token(token)) {
            // Only the first in-range time is kept; a later time, or one such as "25:00:00", is
            // dropped and joins neither the numbers nor the words.
            if (!time && token.substr(0, 2).to_uchar(nullptr, 10) <= 23 &&
                token.substr(3, 2).to_uchar(nullptr, 10) <= 59 &&
                token.substr(6, 2).to_uchar(nullptr, 10) <= 61)
                time = token;
        } else if (std::all_of(token.begin(), token.end(), is_digit)) {
            // Only tokens made entirely of digits become numbers; mixed ones such as "6th" become
            // words.
            numbers.push_back(token.to_uint(nullptr, 10));
        } else {
            words.push_back(token);
        }
    }
    if (!time)
        return 0;

    std::uint32_t month = 0;
    for (const auto& word : words) {
        month = month_of(word);
        if (month != 0)
            break;
    }

    std::uint32_t day = 0;
    std::uint32_t year = 0;
    // The first number above 1899 is the year. With a month word, the day is the first remaining
    // number from 1 to 31; without one, pick_day_month supplies both, and a failure there leaves
    // day 0.
    if (const auto found_year = take_first(numbers, above_1899)) {
        year = *found_year;
        if (month != 0) {
            const auto found_day = std::find_if(numbers.begin(), numbers.end(), valid_day);
            if (found_day == numbers.end())
                return 0;
            day = *found_day;
        } else {
            if (numbers.size() < 2)
                return 0;
            const std::uint16_t picked = pick_day_month(numbers);
            day = picked >> 8;
            month = picked & 0xFF;
        }
    } else if (month != 0) {
        // Month word but no four-digit year: for "06 nov 94 08:49:37" the numbers are [6, 94], 6
        // is taken as the day and 94 is left as the year.
        if (numbers.size() < 2)
            return 0;
        const auto found_day = take_first(numbers, valid_day);
        if (!found_day)
            return 0;
        day = *found_day;
        year = numbers.front();
    } else {
        // No month word and no large year: "06 11 94 08:49:37" gives [6, 11, 94], pick_day_month
        // takes day 6 and month 11, and 94 is left as the year.
        if (numbers.size() < 3)
            return 0;
        const std::uint16_t picked = pick_day_month(numbers);
        day = picked >> 8;
        month = picked & 0xFF;
        year = numbers.front();
    }

    if (day == 0 || year > 2999)
        return 0;
    // Two-digit years: 0 to 68 become 2000 to 2068, and 69 to 99 become 1969 to 1999.
    if (year <= 68)
        year += 2000;
    else if (year <= 99)
        year += 1900;

    kest::date_time date;
    date.year = static_cast<std::uint16_t>(year);
    date.month = static_cast<std::uint8_t>(month);
    date.day = static_cast<std::uint8_t>(day);
    date.hour = kest::decimal_to_uchar(kest::string(time->substr(0, 2).str()));
    date.minute = kest::decimal_to_uchar(kest::string(time->substr(3, 2).str()));
    date.second = kest::decimal_to_uchar(kest::string(time->substr(6, 2).str()));
    date.nanoseconds = 0;
    date.seconds_cached = false;
    date.update_leap();
    try {
        date.validate();
    } catch (const std::invalid_argument&) {
        return 0;
    }
    return date.seconds();
}

} // namespace kest::net::http
