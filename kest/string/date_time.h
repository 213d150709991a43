#pragma once
// kest::date_time: one instant in UTC as calendar fields, with a cache of the
// seconds since 1970-01-01T00:00:00 UTC. Proleptic Gregorian, years 1 to 65535.

#include <cstdint>
#include <ctime>

namespace kest {

class date_time {
public:
    // Public fields, in this order. The cache may be filled by seconds() on a
    // const record, hence mutable.
    mutable std::int64_t cached_seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    bool leap_year = false;
    mutable bool seconds_cached = false;

    // All fields zero: a record for a caller to fill (and then validate).
    date_time() = default;
    // From the C library's broken-down time; tm_wday, tm_yday and tm_isdst are
    // ignored. Throws std::invalid_argument "Invalid date".
    explicit date_time(std::tm t);
    // From seconds since the epoch. Throws std::invalid_argument "Invalid date"
    // outside 0001-01-01T00:00:00 to 65535-12-31T23:59:59.
    explicit date_time(std::int64_t epoch_seconds);

    // The current UTC time to 100 ns, with the seconds cached.
    static date_time now();
    // The record of a system clock reading (100 ns intervals since 1601-01-01
    // UTC); now() reads the clock and calls this.
    static date_time from_file_time(std::uint64_t ticks);

    // Seconds since the epoch of the calendar fields; cached until cleared.
    std::int64_t seconds() const;
    std::tm to_tm() const;

    // Recomputes leap_year from year; needed after writing year directly.
    void update_leap() noexcept;

    static bool is_leap(std::uint16_t y) noexcept {
        return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
    }
    static bool valid_date(std::uint16_t y, std::uint8_t m, std::uint8_t d, bool leap) noexcept;
    static bool valid_time(std::uint8_t h, std::uint8_t min, std::uint8_t s) noexcept;
    // Throws std::invalid_argument "Invalid date" unless every field is in range.
    void validate() const;

    // Store the values and clear the cache when valid; otherwise change nothing.
    bool set_date(std::uint16_t y, std::uint8_t m, std::uint8_t d) noexcept;
    bool set_time(std::uint8_t h, std::uint8_t min, std::uint8_t s) noexcept;

    int day_of_year() const noexcept; // 1 to 366
    int day_of_week() const noexcept; // 1 (Sunday) to 7 (Saturday)
    int days_in_month() const noexcept;
    int days_in_year() const noexcept;

private:
    void set_from_seconds(std::int64_t epoch_seconds);
};

} // namespace kest
