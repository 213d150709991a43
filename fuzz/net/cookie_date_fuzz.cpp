// Cookie dates: any text gives 0 or an instant inside the years 1 to 2999.

#include "fuzz_check.h"
#include "kest/net/http/cookie_date.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::int64_t seconds = kest::net::http::parse_cookie_date(kest::istring(input.c_str()));
    // 0001-01-01T00:00:00 to 2999-12-31T23:59:61.
    FUZZ_CHECK(seconds >= -62135596800 && seconds <= 32503680001);

    std::vector<std::uint32_t> numbers;
    // Each byte pair gives 0 to 39, plus 1000 when the second byte is odd, so small and four-digit
    // values both occur; an odd last byte is unused.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        numbers.push_back(data[i] % 40u + (data[i + 1] & 1u) * 1000u);
    const std::size_t before = numbers.size();
    const std::uint16_t picked = kest::net::http::pick_day_month(numbers);
    // A non-zero result packs the day in the high byte and the month in the low byte, and the two
    // numbers it used must leave the vector; on 0 the vector keeps every number.
    if (picked != 0) {
        FUZZ_CHECK(kest::net::http::valid_day(picked >> 8u));
        FUZZ_CHECK(kest::net::http::valid_month(picked & 0xFFu));
        FUZZ_CHECK(numbers.size() + 2 == before);
    } else {
        FUZZ_CHECK(numbers.size() == before);
    }
    return 0;
}
