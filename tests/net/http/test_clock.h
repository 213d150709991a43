#pragma once
// A settable clock for cookie expiry, so that no test waits for time to pass.

#include "platform/clock.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace kest_test {

inline std::int64_t fake_now = 0;

class CookieClock : public ::testing::Test {
protected:
    static constexpr std::int64_t start = 1700000000; // 2023-11-14T22:13:20Z
    void SetUp() override {
        fake_now = start;
        kest::platform::set_clock([] { return fake_now; });
    }
    void TearDown() override { kest::platform::set_clock({}); }
    static void advance(std::int64_t seconds) { fake_now += seconds; }
};

} // namespace kest_test
