/*
 * Converts between a calendar record in UTC and seconds since 1970-01-01, and reads the system
 * clock into such a record. Seconds go through floor_div into a day number and a time of day;
 * year_of_day finds the year, and the cumulative month table then gives the month and day.
 * seconds() runs the reverse sum and keeps it in cached_seconds until set_date, set_time or
 * set_from_seconds clears the flag. Every path that fills year calls update_leap before the month
 * tables are read, because leap_year picks the table row. Out-of-range input throws
 * std::invalid_argument through invalid_date.
 */
#include "kest/string/date_time.h"

#include "platform/system_time.h"

#include <stdexcept>

namespace kest {

namespace {

// Row 0 is a common year and row 1 a leap year, so leap_year as 0 or 1 selects the row.
constexpr std::uint8_t month_lengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr std::uint16_t days_before_month[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t first_second = -62135596800;       // 0001-01-01T00:00:00
constexpr std::int64_t last_second = 2005949145599;       // 65535-12-31T23:59:59
constexpr std::uint64_t epoch_ticks = 116444736000000000; // 1601 to 1970 in 100 ns
constexpr std::uint64_t ticks_per_second = 10000000;

[[noreturn]] void invalid_date() {
    throw std::invalid_argument("Invalid date");
}

// The tables are only read for months 1 to 12; any other month reads as a
// zero-length month so that an unvalidated record cannot index past them.
int month_length(bool leap, std::uint8_t month) noexcept {
    return month >= 1 && month <= 12 ? month_lengths[leap ? 1 : 0][month - 1] : 0;
}
int days_before(bool leap, std::uint8_t month) noexcept {
    return month >= 1 && month <= 12 ? days_before_month[leap ? 1 : 0][month - 1] : 0;
}

// Leap years among the years 1 to n.
constexpr std::int64_t leap_years_through(std::int64_t n) noexcept {
    return n / 4 - n / 100 + n / 400;
}

// Days from 1970-01-01 to January 1 of the year.
constexpr std::int64_t days_to_year(std::int64_t year) noexcept {
    // leap_years_through(1969) is 477, so 1970 gives 0, 1971 gives 365 and year 1 gives -719162,
    // which is first_second divided by 86400.
    return 365 * (year - 1970) + (leap_years_through(year - 1) - 477);
}

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    // Rounds toward minus infinity, unlike /. For example, floor_div(-1, 86400) is -1, so one
    // second before the epoch lands on day -1 with a time of day of 86399, that is 23:59:59.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The proleptic Gregorian year holding the day number (days since 1970-01-01).
std::int64_t year_of_day(std::int64_t days) noexcept {
    // Count in 400-year eras from 0000-03-01, where each era has 146097 days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Years here start on March 1, so the leap day falls at the end of each year. doe is the day
    // within the era and yoe the year within it, corrected at the 4, 100 and 400 year boundaries.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153; // 0 = March
    // An mp of 10 or 11 is January or February, which belong to the next calendar year. Example:
    // day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, so the year is 369 +
    // 1600 + 1 = 1970.
    return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

} // namespace

date_time::date_time(std::tm t) {
    // Check before narrowing: a month of 267 must not wrap into the 8-bit field.
    const std::int64_t y = std::int64_t{t.tm_year} + 1900;
    if (y < 1 || y > 65535 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 ||
        t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 ||
        t.tm_sec > 61)
        invalid_date();
    year = static_cast<std::uint16_t>(y);
    month = static_cast<std::uint8_t>(t.tm_mon + 1);
    day = static_cast<std::uint8_t>(t.tm_mday);
    hour = static_cast<std::uint8_t>(t.tm_hour);
    minute = static_cast<std::uint8_t>(t.tm_min);
    second = static_cast<std::uint8_t>(t.tm_sec);
    // Day 31 passes the range check above and is tested here against the real month, after
    // update_leap, so 30 February is rejected. tm_sec up to 61 admits the leap seconds the C
    // library allows.
    update_leap();
    if (!valid_date(year, month, day, leap_year) || !valid_time(hour, minute, second))
        invalid_date();
}

date_time::date_time(std::int64_t epoch_seconds) {
    set_from_seconds(epoch_seconds);
}

void date_time::set_from_seconds(std::int64_t epoch_seconds) {
    if (epoch_seconds < first_second || epoch_seconds > last_second)
        invalid_date();
    // With floor division the time of day is always 0 to 86399, even for negative input.
    const std::int64_t days = floor_div(epoch_seconds, seconds_per_day);
    const std::int64_t time_of_day = epoch_seconds - days * seconds_per_day;

    const std::int64_t y = year_of_day(days);
    if (y < 1 || y > 65535)
        invalid_date();
    year = static_cast<std::uint16_t>(y);
    // This must run before the month lookups below, which choose their row by leap_year.
    update_leap();
    const auto day_in_year = static_cast<int>(days - days_to_year(y));

    // Dividing by 31 is never more than one month early.
    int m = day_in_year / 31;
    // day_in_year is 0-based. Example: 59 in a common year guesses m 1 (February); 31 + 28 = 59 is
    // reached, so m becomes 2 and d becomes 1, which is March 1. In a leap year, 59 < 60 keeps
    // February 29.
    if (m < 11 && day_in_year >= days_before(leap_year, static_cast<std::uint8_t>(m + 1)) +
                                     month_length(leap_year, static_cast<std::uint8_t>(m + 1)))
        ++m;
    const int d = day_in_year + 1 - days_before(leap_year, static_cast<std::uint8_t>(m + 1));
    if (m < 0 || m > 11 || d < 1 || d > month_length(leap_year, static_cast<std::uint8_t>(m + 1)))
        invalid_date();
    month = static_cast<std::uint8_t>(m + 1);
    day = static_cast<std::uint8_t>(d);
    hour = static_cast<std::uint8_t>(time_of_day / 3600);
    minute = static_cast<std::uint8_t>(time_of_day % 3600 / 60);
    second = static_cast<std::uint8_t>(time_of_day % 60);
    // The fraction is dropped and the cache cleared; from_file_time sets both afterwards.
    nanoseconds = 0;
    seconds_cached = false;
}

date_time date_time::now() {
    platform::FILETIME ft{};
    platform::GetSystemTimeAsFileTime(&ft);
    return from_file_time(platform::file_time_ticks(ft));
}

date_time date_time::from_file_time(std::uint64_t ticks) {
    std::int64_t secs = 0;
    std::uint64_t fraction = 0;
    if (ticks >= epoch_ticks) {
        const std::uint64_t t = ticks - epoch_ticks;
        secs = static_cast<std::int64_t>(t / ticks_per_second);
        fraction = t % ticks_per_second;
    } else {
        // Before 1970 the seconds round down and the fraction counts up from them.
        const std::uint64_t t = epoch_ticks - ticks;
        secs = -static_cast<std::int64_t>(t / ticks_per_second);
        fraction = t % ticks_per_second;
        // Example: 5 ticks below epoch_ticks give t 5, secs -1 and fraction 9999995, so
        // nanoseconds is 999999500, which is 500 ns before the epoch.
        if (fraction != 0) {
            --secs;
            fraction = ticks_per_second - fraction;
        }
    }
    // Any 64-bit tick count gives secs from -11644473600 up to 1833029933770, which is inside
    // set_from_seconds' range.
    date_time result(secs);
    result.nanoseconds = static_cast<std::uint32_t>(fraction * 100);
    // The record was built from secs, so storing it spares seconds() the recomputation.
    result.cached_seconds = secs;
    result.seconds_cached = true;
    return result;
}

std::int64_t date_time::seconds() const {
    // Writing a public field directly does not clear the flag, so a stale value is returned until
    // a setter runs.
    if (seconds_cached)
        return cached_seconds;
    // Example: for 2000-03-01, days_to_year gives 10957, leap March adds 60 and day - 1 adds 0, so
    // 11017 days make 951868800 seconds.
    const std::int64_t days = days_to_year(year) + days_before(leap_year, month) + day - 1;
    cached_seconds = days * seconds_per_day + hour * 3600 + minute * 60 + second;
    seconds_cached = true;
    return cached_seconds;
}

std::tm date_time::to_tm() const {
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    // day_of_week counts Sunday as 1 and tm_wday counts it as 0. tm_isdst is 0 because the record
    // is UTC.
    t.tm_wday = day_of_week() - 1;
    t.tm_yday = day_of_year() - 1;
    t.tm_isdst = 0;
    return t;
}

void date_time::update_leap() noexcept {
    leap_year = is_leap(year);
}

bool date_time::valid_date(std::uint16_t y, std::uint8_t m, std::uint8_t d, bool leap) noexcept {
    // leap comes from the caller rather than from y, so validate() relies on the stored leap_year.
    // A month outside 1 to 12 reads a length of 0 and fails.
    return y != 0 && m >= 1 && m <= 12 && d >= 1 && d <= month_length(leap, m);
}

bool date_time::valid_time(std::uint8_t h, std::uint8_t min, std::uint8_t s) noexcept {
    return h <= 23 && min <= 59 && s <= 61;
}

void date_time::validate() const {
    if (!valid_date(year, month, day, leap_year) || !valid_time(hour, minute, second) ||
        nanoseconds > 999999999)
        invalid_date();
}

bool date_time::set_date(std::uint16_t y, std::uint8_t m, std::uint8_t d) noexcept {
    // leap is taken from the new year, so 29 February is checked against that year and not against
    // the stored leap_year.
    const bool leap = is_leap(y);
    if (!valid_date(y, m, d, leap))
        return false;
    year = y;
    month = m;
    day = d;
    leap_year = leap;
    seconds_cached = false;
    return true;
}

bool date_time::set_time(std::uint8_t h, std::uint8_t min, std::uint8_t s) noexcept {
    if (!valid_time(h, min, s))
        return false;
    hour = h;
    minute = min;
    second = s;
    seconds_cached = false;
    return true;
}

int date_time::day_of_year() const noexcept {
    // A month outside 1 to 12 adds 0, so an all-zero record gives 0.
    return days_before(leap_year, month) + day;
}

int date_time::day_of_week() const noexcept {
    const std::int64_t n = 365 * std::int64_t{year} + leap_years_through(std::int64_t{year} - 1) +
                           days_before(leap_year, month) + day - 1;
    // n counts the days from 0001-01-01 plus 365. Example: 1970-01-01 gives 719527, remainder 4,
    // result 5 (Thursday); 0001-01-01 gives 365, remainder 1, result 2 (Monday).
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

int date_time::days_in_month() const noexcept {
    return month_length(leap_year, month);
}

int date_time::days_in_year() const noexcept {
    return 365 + (leap_year ? 1 : 0);
}

} // namespace kest
