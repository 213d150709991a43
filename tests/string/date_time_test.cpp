/*
 * Tests kest::date_time, a calendar record with year-to-second fields, a nanosecond part, a stored
 * leap-year flag and a cached seconds count, across years 1 to 65535. Helpers build records field
 * by field without validation (make), require the "Invalid date" exception (expect_invalid_date),
 * and cross-check one instant against gmtime_r and timegm (check_against_libc). The tests cover
 * conversion in both directions, range and validation errors, and calendar queries. They also
 * cover how the seconds cache and the leap flag react to direct field edits, and the file-time and
 * now() constructors.
 */
#include "kest/string/date_time.h"

#include <climits>
#include <cstdint>
#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using kest::date_time;

// Bounds of the supported range in seconds from the Unix epoch; one second beyond either end
// throws, as OutOfRangeSecondsThrow checks.
constexpr std::int64_t first_second = -62135596800; // 0001-01-01T00:00:00
constexpr std::int64_t last_second = 2005949145599; // 65535-12-31T23:59:59

// Fields are assigned directly, so a test can build dates that validate rejects; the casts narrow
// to the field widths, so callers keep values within them. update_leap comes last because
// leap_year is a stored flag that assigning year does not refresh.
date_time make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    date_time r;
    r.year = static_cast<std::uint16_t>(y);
    r.month = static_cast<std::uint8_t>(mo);
    r.day = static_cast<std::uint8_t>(d);
    r.hour = static_cast<std::uint8_t>(h);
    r.minute = static_cast<std::uint8_t>(mi);
    r.second = static_cast<std::uint8_t>(s);
    r.update_leap();
    return r;
}

// Passes only when fn throws std::invalid_argument carrying exactly "Invalid date"; a normal
// return records a failure, and any other exception escapes and fails the whole test.
void expect_invalid_date(auto&& fn) {
    try {
        fn();
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid date");
    }
}

// Checks one instant against the C library's own conversions.
void check_against_libc(std::int64_t s) {
    // Tags every failure below with s, so a mismatch inside a loop of about a million calls names
    // its instant.
    SCOPED_TRACE(s);
    const auto t = static_cast<time_t>(s);
    std::tm ref{};
    // ASSERT returns from this helper only, so a libc failure skips this instant while the
    // caller's loop goes on.
    ASSERT_NE(gmtime_r(&t, &ref), nullptr);
    const date_time d(s);
    EXPECT_EQ(d.year, ref.tm_year + 1900);
    EXPECT_EQ(d.month, ref.tm_mon + 1);
    EXPECT_EQ(d.day, ref.tm_mday);
    EXPECT_EQ(d.hour, ref.tm_hour);
    EXPECT_EQ(d.minute, ref.tm_min);
    EXPECT_EQ(d.second, ref.tm_sec);
    // The seconds constructor fills the fields but leaves the cache unset, so seconds() below must
    // rebuild the count from the fields instead of echoing s.
    EXPECT_FALSE(d.seconds_cached);
    EXPECT_NO_THROW(d.validate());
    const std::tm ours = d.to_tm();
    EXPECT_EQ(ours.tm_wday, ref.tm_wday);
    EXPECT_EQ(ours.tm_yday, ref.tm_yday);
    // to_tm describes UTC, so there is never daylight saving time.
    EXPECT_EQ(ours.tm_isdst, 0);
    EXPECT_EQ(d.seconds(), s);
    // timegm may normalise the struct it is given, so it works on a copy.
    std::tm copy = ours;
    EXPECT_EQ(static_cast<std::int64_t>(timegm(&copy)), s);
    // The broken-down constructor reads back the same fields.
    const date_time back(ours);
    EXPECT_EQ(back.seconds(), s);
}

// Month 0, day 0 and year 0 are all rejected by validate, so a default record is not a usable
// date.
TEST(DateTime, DefaultRecordIsZero) {
    const date_time d;
    EXPECT_EQ(d.cached_seconds, 0);
    EXPECT_EQ(d.nanoseconds, 0u);
    EXPECT_EQ(d.year, 0);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.day, 0);
    EXPECT_EQ(d.hour + d.minute + d.second, 0);
    EXPECT_FALSE(d.leap_year);
    EXPECT_FALSE(d.seconds_cached);
}

TEST(DateTime, KnownInstants) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t secs;
    };
    // Each row is checked both ways: fields to seconds through make, and seconds to fields through
    // the constructor. The rows cover the epoch, one second before it, the 2^31 and 2^32 second
    // marks, both range ends and 2000-02-29.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1969, 12, 31, 23, 59, 59, -1},
        {2038, 1, 19, 3, 14, 8, 2147483648},
        {2106, 2, 7, 6, 28, 16, 4294967296},
        {1, 1, 1, 0, 0, 0, first_second},
        {65535, 12, 31, 23, 59, 59, last_second},
        {2000, 2, 29, 0, 0, 0, 951782400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(make(c.y, c.mo, c.d, c.h, c.mi, c.s).seconds(), c.secs);
        const date_time d(c.secs);
        EXPECT_EQ(d.year, c.y);
        EXPECT_EQ(d.month, c.mo);
        EXPECT_EQ(d.day, c.d);
        EXPECT_EQ(d.hour, c.h);
        EXPECT_EQ(d.minute, c.mi);
        EXPECT_EQ(d.second, c.s);
        EXPECT_EQ(d.leap_year, date_time::is_leap(static_cast<std::uint16_t>(c.y)));
    }
    // Second -1 falls in 1969, which is not a leap year; 951782400 is 2000-02-29.
    EXPECT_FALSE(date_time(-1).leap_year);
    EXPECT_TRUE(date_time(951782400).leap_year);
}

// With a step of 1999993 over the span of about 2.07e12 seconds, this loop checks roughly a
// million instants.
TEST(DateTime, WholeRangeMatchesLibc) {
    // A prime step visits every time of day and every day of the week.
    for (std::int64_t s = first_second; s <= last_second; s += 1999993)
        check_against_libc(s);
    // Both ends, the epoch and a leap day, second by second around them.
    for (std::int64_t base :
         {first_second, std::int64_t{0}, std::int64_t{951782400}, std::int64_t{-2203977600}}) {
        // 90000 seconds is just over a day on each side; a step of 7 is coprime to 60, so the
        // samples reach every second of the minute. Samples below first_second are skipped because
        // they would throw.
        for (std::int64_t s = base - 90000; s <= base + 90000; s += 7) {
            if (s >= first_second)
                check_against_libc(s);
        }
    }
    // Only the lower side of last_second is walked, since anything above throws. 90000 is not a
    // multiple of 7, so the loop stops short of last_second, which is checked on its own below.
    for (std::int64_t s = last_second - 90000; s <= last_second; s += 7)
        check_against_libc(s);
    check_against_libc(last_second);
}

// One second past each end and the two int64 extremes all give the same Invalid date error.
TEST(DateTime, OutOfRangeSecondsThrow) {
    expect_invalid_date([] { date_time d(last_second + 1); });
    expect_invalid_date([] { date_time d(first_second - 1); });
    expect_invalid_date([] { date_time d(INT64_MIN); });
    expect_invalid_date([] { date_time d(INT64_MAX); });
}

// tm fields are ints, while date_time fields are 8 or 16 bits wide. tm_year counts from 1900 and
// tm_mon from 0, so 120 and 2 give 2020-03-01.
TEST(DateTime, BrokenDownTimeIsRangeCheckedBeforeNarrowing) {
    std::tm t{};
    t.tm_year = 120;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 12;
    const date_time d(t);
    EXPECT_EQ(d.year, 2020);
    EXPECT_EQ(d.month, 3);
    EXPECT_TRUE(d.leap_year);
    const std::tm back = d.to_tm();
    EXPECT_EQ(back.tm_mon, 2);
    EXPECT_EQ(back.tm_year, 120);
    // 2020-03-01 was a Sunday (tm_wday 0). After 31 January days and 29 February days it is day
    // 61, which is 60 in zero-based tm_yday.
    EXPECT_EQ(back.tm_wday, 0);
    EXPECT_EQ(back.tm_yday, 60);
    EXPECT_EQ(back.tm_isdst, 0);

    // Each of these would wrap to a valid-looking field if narrowed first.
    const auto bad = [&](auto change) {
        std::tm u = t;
        change(u);
        expect_invalid_date([&] { date_time x(u); });
    };
    bad([](std::tm& u) { u.tm_mon = 266; }); // 267 would become 11 (November)
    bad([](std::tm& u) { u.tm_mon = -1; });
    bad([](std::tm& u) { u.tm_mday = 257; }); // would become 1
    bad([](std::tm& u) { u.tm_hour = 256; }); // would become 0
    bad([](std::tm& u) { u.tm_min = -256; });
    bad([](std::tm& u) { u.tm_sec = 62; });
    bad([](std::tm& u) { u.tm_year = 65536 + 100 - 1900; }); // year 65636 would become 100
    bad([](std::tm& u) { u.tm_year = -1900; });              // year 0
    bad([](std::tm& u) { u.tm_year = INT_MAX; });
    // February 30 fails even in the leap year 2020: the day limit comes from the month length, not
    // a fixed 31.
    bad([](std::tm& u) { u.tm_mon = 1, u.tm_mday = 30; });
    // 61 is accepted as a second, the tm leap-second allowance; 62 above is the first value
    // rejected.
    t.tm_sec = 61;
    EXPECT_EQ(date_time(t).second, 61);
}

TEST(DateTime, CalendarQuestions) {
    // day_of_week runs from Sunday as 1 to Saturday as 7: 1970-01-01 was a Thursday (5),
    // 2000-01-01 a Saturday (7), 2023-01-01 a Sunday (1) and 0001-01-01 a Monday (2).
    EXPECT_EQ(make(1970, 1, 1).day_of_week(), 5);
    EXPECT_EQ(make(2000, 1, 1).day_of_week(), 7);
    EXPECT_EQ(make(2023, 1, 1).day_of_week(), 1);
    EXPECT_EQ(make(1, 1, 1).day_of_week(), 2);
    // day_of_year is one-based, so the last day of a leap year is 366.
    EXPECT_EQ(make(2000, 12, 31).day_of_year(), 366);
    EXPECT_EQ(make(2001, 12, 31).day_of_year(), 365);
    EXPECT_EQ(make(2000, 2, 1).days_in_month(), 29);
    // 1900 is divisible by 100 but not by 400, so it is not a leap year.
    EXPECT_EQ(make(1900, 2, 1).days_in_month(), 28);
    EXPECT_EQ(make(2001, 2, 1).days_in_month(), 28);
    EXPECT_EQ(make(1900, 1, 1).days_in_year(), 365);
    EXPECT_EQ(make(2000, 1, 1).days_in_year(), 366);
}

TEST(DateTime, Validate) {
    EXPECT_NO_THROW(make(2000, 2, 29).validate());
    EXPECT_NO_THROW(make(2000, 1, 1, 23, 59, 61).validate());
    const date_time bad[] = {make(0, 1, 1),           make(2000, 0, 1),
                             make(2000, 13, 1),       make(2000, 1, 0),
                             make(2001, 2, 29),       make(2000, 1, 1, 24),
                             make(2000, 1, 1, 0, 60), make(2000, 1, 1, 0, 0, 62)};
    for (const auto& d : bad)
        expect_invalid_date([&] { d.validate(); });
    // nanoseconds must stay below one billion; exactly 1000000000 is rejected.
    date_time ns = make(2000, 1, 1);
    ns.nanoseconds = 999999999;
    EXPECT_NO_THROW(ns.validate());
    ns.nanoseconds = 1000000000;
    expect_invalid_date([&] { ns.validate(); });
}

TEST(DateTime, MonthsOutsideTheTablesAreHarmless) {
    // An unvalidated record must not read past the month tables.
    for (int m : {0, 13, 255}) {
        // Months 0, 13 and 255 lie outside 1..12. days_in_month then gives 0 and day_of_year gives
        // just the day, with no earlier months added; the other calls only have to return.
        const date_time d = make(2000, m, 1);
        EXPECT_EQ(d.days_in_month(), 0);
        EXPECT_EQ(d.day_of_year(), 1);
        (void)d.seconds();
        (void)d.day_of_week();
        (void)d.to_tm();
    }
}

// The stale flag from 2000 still lets February 29 pass validation in 2001. Forcing the flag on for
// 2001-03-01 moves its seconds forward one day, to those of 2001-03-02. Only update_leap
// re-derives the flag, after which the date fails.
TEST(DateTime, LeapFlagIsTheCallersDuty) {
    date_time d = make(2000, 2, 29);
    d.year = 2001;
    EXPECT_TRUE(d.leap_year);
    EXPECT_NO_THROW(d.validate());
    date_time march1 = make(2001, 3, 1);
    march1.leap_year = true;
    EXPECT_EQ(march1.seconds(), make(2001, 3, 2).seconds());
    d.update_leap();
    expect_invalid_date([&] { d.validate(); });
}

// A rejected set_date leaves the fields and the filled cache as they were. A successful call
// updates the fields, refreshes leap_year and clears seconds_cached, so the next seconds()
// recomputes; set_time clears the cache the same way and leaves hour unchanged on failure.
TEST(DateTime, SetDateAndTime) {
    date_time d = make(2001, 1, 1);
    (void)d.seconds();
    ASSERT_TRUE(d.seconds_cached);
    EXPECT_FALSE(d.set_date(2001, 2, 29));
    EXPECT_EQ(d.month, 1);
    EXPECT_TRUE(d.seconds_cached);
    EXPECT_TRUE(d.set_date(2004, 2, 29));
    EXPECT_EQ(d.year, 2004);
    EXPECT_TRUE(d.leap_year);
    EXPECT_FALSE(d.seconds_cached);
    (void)d.seconds();
    EXPECT_TRUE(d.set_time(23, 59, 61));
    EXPECT_FALSE(d.seconds_cached);
    EXPECT_FALSE(d.set_time(24, 0, 0));
    EXPECT_EQ(d.hour, 23);
}

TEST(DateTime, CachedSecondsWinUntilCleared) {
    // Once seconds() has filled the cache, later field edits are invisible until seconds_cached is
    // cleared by hand. Because a const record also fills its cache, the cache members must be
    // mutable.
    date_time d = make(2020, 1, 1, 10);
    const std::int64_t before = d.seconds();
    d.hour = 11;
    EXPECT_EQ(d.seconds(), before);
    d.seconds_cached = false;
    EXPECT_EQ(d.seconds(), before + 3600);
    // A const record fills its cache too.
    const date_time c = make(1970, 1, 2);
    EXPECT_EQ(c.seconds(), 86400);
    EXPECT_TRUE(c.seconds_cached);
}

TEST(DateTime, FileTimeReadings) {
    // File times count 100 ns ticks, and this constant is the tick count at 1970-01-01, so 15 more
    // ticks give second 0 and 1500 ns.
    constexpr std::uint64_t epoch = 116444736000000000;
    const date_time e = date_time::from_file_time(epoch + 15);
    EXPECT_EQ(e.cached_seconds, 0);
    EXPECT_TRUE(e.seconds_cached);
    EXPECT_EQ(e.nanoseconds, 1500u);
    EXPECT_EQ(e.year, 1970);

    // Before 1970 the second rounds down: 100 ns before the epoch is
    // 1969-12-31T23:59:59.9999999.
    const date_time b = date_time::from_file_time(epoch - 1);
    EXPECT_EQ(b.cached_seconds, -1);
    EXPECT_EQ(b.nanoseconds, 999999900u);
    EXPECT_EQ(b.year, 1969);
    EXPECT_EQ(b.second, 59);
    // 20000000 ticks is exactly two seconds, so the result is -2 with no nanosecond part.
    const date_time w = date_time::from_file_time(epoch - 20000000);
    EXPECT_EQ(w.cached_seconds, -2);
    EXPECT_EQ(w.nanoseconds, 0u);
    const date_time start = date_time::from_file_time(0); // 1601-01-01
    EXPECT_EQ(start.year, 1601);
    EXPECT_EQ(start.month, 1);
    EXPECT_EQ(start.day, 1);
    // cached_seconds is read only when the cache is filled; otherwise 1 is compared and fails, so
    // this also requires the cache to be set.
    EXPECT_EQ(start.seconds_cached ? start.cached_seconds : 1, -11644473600);
}

TEST(DateTime, NowFollowsTheSystemClock) {
    // time() reads the coarse clock, which can lag a full tick behind the precise one.
    const auto precise_seconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec);
    };
    // Bracketing now() between two precise readings allows any time for the call itself.
    const std::int64_t before = precise_seconds();
    const date_time n = date_time::now();
    const std::int64_t after = precise_seconds();
    EXPECT_TRUE(n.seconds_cached);
    EXPECT_GE(n.cached_seconds, before);
    EXPECT_LE(n.cached_seconds, after);
    EXPECT_LT(n.nanoseconds, 1000000000u);
    // now() must report whole multiples of 100 ns, the same resolution as file times.
    EXPECT_EQ(n.nanoseconds % 100, 0u);
    EXPECT_NO_THROW(n.validate());
    // Clearing the cache on a copy forces seconds() to rebuild the count from the fields, which
    // must match the count now() cached.
    date_time fields = n;
    fields.seconds_cached = false;
    EXPECT_EQ(fields.seconds(), n.cached_seconds);
}

} // namespace
