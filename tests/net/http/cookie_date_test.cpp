/*
 * Tests parse_cookie_date against instants that a Python interpreter computes, so no numbers are
 * hard-coded, and tests pick_day_month together with its day and month range checks. Each test
 * passes its inputs as script arguments and reads back one integer per input, in the same order.
 * It then compares that integer with the parser's result for the same text. If the stream runs out
 * early, the assertion fails.
 */
#include "kest/net/http/cookie_date.h"
#include "python_reference.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using kest::net::http::parse_cookie_date;
using kest::net::http::pick_day_month;

namespace {

// Read alike by http.cookiejar.http2time, our independent reference.
TEST(CookieDate, AgreesWithPythonHttp2time) {
    const std::vector<std::string> dates = {
        "Wed, 09 Jun 2021 10:18:14 GMT",  "Wednesday, 09-Jun-21 10:18:14 GMT",
        "Wed, 09-Jun-2021 10:18:14 GMT",  "09 Jun 2021 10:18:14",
        "Wed, 09 Jun 99 10:18:14 GMT",    "Sun, 06 Nov 1994 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT", "Thu, 29 Feb 2024 23:59:59 GMT",
        "Fri, 31 Dec 2999 23:59:59 GMT",  "Thu, 01 Jan 1970 00:00:01 GMT",
        "Tue, 09 JUN 2021 10:18:14 UTC",  "09-jun-2021 10:18:14",
        "Wed, 9 Jun 2030 10:18:14 GMT",   "Sat, 01 Jan 2000 00:00:00 GMT",
        "Mon, 28 Feb 2100 12:30:45 GMT",  "Tue, 15 Aug 1995 01:02:03 GMT",
        "Mon, 01 Mar 2038 03:14:08 GMT",  "Fri, 13 Oct 2023 13:13:13 GMT",
    };
    // The script prints one integer per argument, so the stream lines up with dates by index.
    std::istringstream expected(
        kest_test::python_output("import sys\nfrom http.cookiejar import http2time\n"
                                 "for s in sys.argv[1:]:\n    print(int(http2time(s)))\n",
                                 dates));
    for (const auto& date : dates) {
        long long reference = 0;
        // ASSERT stops the loop if the interpreter printed fewer numbers than there are dates.
        ASSERT_TRUE(expected >> reference) << date;
        EXPECT_EQ(parse_cookie_date(kest::istring(date.c_str())), reference) << date;
    }
}

// Where the rules differ from http2time: day first, no zones, seconds
// required, impossible dates refused. Expected instants from calendar.timegm.
TEST(CookieDate, OwnRules) {
    struct Case {
        std::string text;
        std::string instant; // "Y,M,D,h,m,s" for timegm, or "" for 0
    };
    // When both numbers fit, the day is taken first: "2021-06-09" yields 6 September, while "13 5"
    // and "5 13" both yield 13 May because 13 cannot be a month. The two-digit years 70 and 68
    // land in 1970 and 2068. A leap second is accepted, and so are a month given by prefix and a
    // valid time that follows an invalid "24:00:00".
    const std::vector<Case> cases = {
        {"Wed Jun  9 10:18:14 2021", "2021,6,9,10,18,14"},
        {"Wed, 09 Jun 2021 10:18:14 +0100", "2021,6,9,10,18,14"},
        {"2021-06-09 10:18:14", "2021,9,6,10,18,14"},
        {"6 9 2021 10:18:14", "2021,9,6,10,18,14"},
        {"13 5 2021 10:18:14", "2021,5,13,10,18,14"},
        {"5 13 2021 10:18:14", "2021,5,13,10,18,14"},
        {"Wed, 09 Jun 70 10:18:14 GMT", "1970,6,9,10,18,14"},
        {"Wed, 09 Jun 68 10:18:14 GMT", "2068,6,9,10,18,14"},
        {"Jun 9 21 10:18:14", "2021,6,9,10,18,14"},
        {"junebug 9 2021 10:18:14", "2021,6,9,10,18,14"},
        {"Mon, 31 Dec 1900 12:00:00 GMT", "1900,12,31,12,0,0"},
        {"Wed, 30 Jun 2021 23:59:60", "2021,6,30,23,59,60"},
        {"10:18:14 10:18:15 9 Jun 2021", "2021,6,9,10,18,14"},
        {"24:00:00 9 Jun 2021 10:18:14", "2021,6,9,10,18,14"},
        {"Wed, 09 Jun 2021 10:18 GMT", ""},
        {"31 Apr 2021 10:18:14", ""},
        {"29 Feb 2023 10:18:14", ""},
        {"6 9 10:18:14", ""},
        {"9 Ju 2021 10:18:14", ""},
        {"Jun 2021 10:18:14", ""},
        {"Thu, 01 Jan 3000 00:00:00 GMT", ""},
        {"99999999999 Jun 9 10:18:14", ""},
        {"Thu, 01 Jan 1970 00:00:00 GMT", ""},
        {"24:00:00 9 Jun 2021", ""},
        {"0 Jun 2021 10:18:14", ""},
        {"", ""},
        {"garbage", ""},
    };
    std::vector<std::string> instants;
    for (const auto& c : cases)
        instants.push_back(c.instant.empty() ? "1970,1,1,0,0,0" : c.instant);
    std::istringstream expected(kest_test::python_output(
        "import sys, calendar\n"
        "for s in sys.argv[1:]:\n    print(calendar.timegm(tuple(int(x) for x in s.split(','))))\n",
        instants));
    for (const auto& c : cases) {
        long long reference = 0;
        ASSERT_TRUE(expected >> reference) << c.text;
        EXPECT_EQ(parse_cookie_date(kest::istring(c.text.c_str())), reference) << c.text;
    }
}

TEST(CookieDate, PickDayMonth) {
    struct Case {
        std::vector<std::uint32_t> numbers;
        std::uint16_t result;
        std::vector<std::uint32_t> left;
    };
    // The expected results put the day in the high byte and the month in the low one: {5, 20}
    // gives 20 * 256 + 5. The chosen numbers leave the vector. In {40, 5, 3, 7} the 40 fits
    // neither range, so 5 and 3 are taken and 40 and 7 remain. When no pair is found the result is
    // 0 and the vector is unchanged.
    const std::vector<Case> cases = {
        {{5, 3}, 5 * 256 + 3, {}},
        {{5, 20}, 20 * 256 + 5, {}},
        {{20, 3}, 20 * 256 + 3, {}},
        {{5, 20, 3}, 20 * 256 + 5, {3}},
        {{40, 5, 3, 7}, 5 * 256 + 3, {40, 7}},
        {{13}, 0, {13}},
        {{40, 2}, 0, {40, 2}},
        {{0, 32}, 0, {0, 32}},
    };
    for (const auto& c : cases) {
        // A copy is needed because pick_day_month edits its argument in place.
        auto numbers = c.numbers;
        EXPECT_EQ(pick_day_month(numbers), c.result) << ::testing::PrintToString(c.numbers);
        EXPECT_EQ(numbers, c.left) << ::testing::PrintToString(c.numbers);
    }
    EXPECT_TRUE(kest::net::http::valid_day(31));
    EXPECT_FALSE(kest::net::http::valid_day(0));
    EXPECT_TRUE(kest::net::http::valid_month(12));
    EXPECT_FALSE(kest::net::http::valid_month(13));
}

} // namespace
