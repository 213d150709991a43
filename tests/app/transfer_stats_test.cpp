// The progress line, with the clock and the output stream in the test's hands.
#include "app/transfer_stats.h"
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The clock returns the fixture's now, so a test moves time by assigning it; TearDown clears the
// clock before the fixture whose this the lambda captures is destroyed.
class TransferStatsTest : public ::testing::Test {
protected:
    std::int64_t now = 1000;
    std::ostringstream out;

    void SetUp() override {
        kest::platform::set_clock([this] { return now; });
    }
    void TearDown() override { kest::platform::set_clock({}); }

    // The text drawn since the last call.
    std::string drawn() {
        std::string text = out.str();
        out.str("");
        return text;
    }
};

} // namespace

// At the construction second there is no speed sample, so speed is 0 and no time left is drawn;
// 370 of 1000 fills 9 of 25 cells, and an update past the total clamps done to it.
TEST_F(TransferStatsTest, WithinTheFirstSecondThereIsNoSampleAndNoTimeLeft) {
    TransferStats stats(1000, out);
    stats.update(370);
    EXPECT_EQ(drawn(), "\r 370/1000 [*********----------------] 37% 0 B/s");
    stats.update(5000);
    EXPECT_EQ(stats.done, 1000u);
    EXPECT_EQ(drawn(), "\r 1000/1000 [*************************] 100% 0 B/s");
}

// update adds an increment. The first sample fills all 15 slots, so 99000 bytes left at 1000 B/s
// gives 0:00:01:39. The next pushes 2500 into slot 0, averaging (2500 + 14 × 1000) / 15 = 1100.
TEST_F(TransferStatsTest, SamplesFillEmptySlotsAndAverage) {
    TransferStats stats(100000, out);
    now = 1001;
    stats.update(1000);
    EXPECT_EQ(stats.average, 1000u);
    for (const auto sample : stats.samples)
        EXPECT_EQ(sample, 1000u);
    EXPECT_EQ(drawn(), "\r 1000/100000 [-------------------------] 1% 1000 B/s  0:00:01:39");
    now = 1002;
    stats.update(2500);
    EXPECT_EQ(stats.average, 1100u);
    EXPECT_EQ(stats.samples[0], 2500u);
    EXPECT_EQ(stats.sample_done, 3500u);
    EXPECT_EQ(stats.sample_time, 1002);

    // No progress in a new second: a sample of 0 stays in slot 0 only.
    now = 1003;
    stats.update(0);
    EXPECT_EQ(stats.samples[0], 0u);
    EXPECT_EQ(stats.samples[1], 2500u);
    EXPECT_EQ(stats.samples[14], 1000u);
    EXPECT_EQ(stats.average, (2500u + 13u * 1000u) / 15u);
}

// A total of four times the speed leaves three seconds after one second of progress; speeds from
// 1024 up are divided into KB, MB or GB, shown to six significant digits.
TEST_F(TransferStatsTest, SpeedUnits) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1023, " 1023 B/s"},  {1024, " 1 KB/s"},          {1536, " 1.5 KB/s"},
        {1048576, " 1 MB/s"}, {3221225472ull, " 3 GB/s"}, {1234567, " 1.17737 MB/s"},
    };
    for (const auto& [average, text] : cases) {
        TransferStats stats(average * 4, out);
        now += 1;
        stats.update(average);
        EXPECT_EQ(stats.average, average);
        const std::string line = drawn();
        EXPECT_NE(line.find(std::string("%") + text + "  0:00:00:03"), std::string::npos) << line;
    }
}

// 90061 bytes left at 1 B/s is 86400 + 3600 + 60 + 1 seconds, drawn as days:hours:minutes:seconds.
TEST_F(TransferStatsTest, TimeLeftInDaysHoursMinutesSeconds) {
    TransferStats stats(90062, out);
    now += 1;
    stats.update(1);
    EXPECT_EQ(stats.average, 1u);
    EXPECT_EQ(drawn(), "\r 1/90062 [-------------------------] 0% 1 B/s  1:01:01:01");
}

// The new speed text is 7 characters, so 3 spaces cover the rest of the previous 10-character one,
// and 7 is stored for the next draw.
TEST_F(TransferStatsTest, AShorterSpeedTextIsPaddedOverTheLongerOne) {
    TransferStats stats(100, out);
    stats.speed_text_length = 10;
    now += 1;
    stats.update(10);
    EXPECT_EQ(drawn(), "\r 10/100 [**-----------------------] 10% 10 B/s  0:00:00:09   ");
    EXPECT_EQ(stats.speed_text_length, 7u);
}

TEST_F(TransferStatsTest, PositionsFromTheUploadCallback) {
    TransferStats stats(4096, out);
    // A reported position of 1023 is not taken and draws nothing, 1024 is taken, and a position
    // past the total clamps to it.
    report_upload_progress(stats, 4096, 1023);
    EXPECT_EQ(stats.done, 0u);
    EXPECT_EQ(drawn(), "");
    report_upload_progress(stats, 0, 1024);
    EXPECT_EQ(stats.done, 1024u);
    EXPECT_EQ(drawn(), "\r 1024/4096 [******-------------------] 25% 0 B/s");
    report_upload_progress(stats, 4096, 9000);
    EXPECT_EQ(stats.done, 4096u);
    drawn();
    // Once complete, a new attempt leaves the line at 100%.
    stats.set_position(2048);
    EXPECT_EQ(stats.done, 4096u);
    EXPECT_EQ(drawn(), "");
}

// A lower position records a sample of 0 rather than an unsigned difference that would wrap, and
// done follows it down.
TEST_F(TransferStatsTest, AResumedAttemptReportingLessNeverWrapsTheSpeed) {
    TransferStats stats(1 << 20, out);
    now += 1;
    stats.set_position(500000);
    EXPECT_EQ(stats.average, 500000u);
    now += 1;
    stats.set_position(100000); // a new attempt starts lower
    EXPECT_EQ(stats.samples[0], 0u);
    EXPECT_LE(stats.average, 500000u);
    EXPECT_EQ(stats.done, 100000u);
}

// With a total of 0 the bar is drawn full at 100%.
TEST_F(TransferStatsTest, AnEmptyTotalDrawsCompleteWithoutDividingByZero) {
    TransferStats stats(0, out);
    now += 1;
    stats.update(0);
    EXPECT_EQ(drawn(), "\r 0/0 [*************************] 100% 0 B/s");
}
