/*
 * Draws one progress line that each update overwrites in place by starting with a carriage return,
 * and mirrors the percentage and counts into the console title. Speed is sampled at most once per
 * second of the platform clock. The bytes moved since the last sample, divided by the seconds that
 * passed, go to the front of a fifteen-slot history. The mean of that history is the shown average
 * and the basis of the time left. set_position and report_upload_progress feed absolute positions
 * from the HTTP client into the same drawing path.
 */
#include "app/transfer_stats.h"

#include "platform/clock.h"
#include "platform/console.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t mib = kib * 1024;
constexpr std::uint64_t gib = mib * 1024;
constexpr std::size_t bar_width = 25;

// A double as an output stream writes it by default: "%g", up to six significant digits.
std::string stream_double(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Units are powers of 1024. For example, 1536 prints " 1.5 KB/s", while values below 1024 print
// the whole count in B/s.
std::string speed_text(std::uint64_t average) {
    const double value = static_cast<double>(average);
    std::string text(1, ' ');
    if (average >= gib)
        text.append(stream_double(value / static_cast<double>(gib))).append(" GB/s");
    else if (average >= mib)
        text.append(stream_double(value / static_cast<double>(mib))).append(" MB/s");
    else if (average >= kib)
        text.append(stream_double(value / static_cast<double>(kib))).append(" KB/s");
    else
        text.append(std::to_string(average)).append(" B/s");
    return text;
}

} // namespace

TransferStats::TransferStats(std::uint64_t total_bytes, std::ostream& out)
    : total(total_bytes), sample_time(kest::platform::_time64(nullptr)), out_(&out) {}

void TransferStats::update(std::uint64_t delta) {
    // Clamps at total without overflowing the sum; total - done cannot wrap while done stays at
    // most total.
    done = delta > total - done ? total : done + delta;
    // An empty transfer counts as complete rather than dividing by zero.
    std::uint64_t p = 100;
    if (total != 0)
        p = done <= UINT64_MAX / 100 ? done * 100 / total : done / (total / 100);

    std::string line = "\r ";
    line += std::to_string(done);
    line += '/';
    line += std::to_string(total);
    line += " [";
    // One star per four percent, so 100% fills all 25 places and the dashes pad the rest.
    line.append(static_cast<std::size_t>(p / 4), '*');
    line.append(bar_width - static_cast<std::size_t>(p / 4), '-');
    line += "] ";
    line += std::to_string(p);
    line += '%';

    std::string title = std::to_string(p);
    title.append("% ").append(std::to_string(done)).append(1, '/').append(std::to_string(total));
    kest::platform::SetConsoleTitleA(title.c_str());

    const std::int64_t now = kest::platform::_time64(nullptr);
    if (now != sample_time) {
        // A resumed attempt may report less than was counted before: no negative speed.
        const std::uint64_t moved = done >= sample_done ? done - sample_done : 0;
        // Over a gap of several seconds, this is the mean speed across the gap.
        const std::uint64_t speed = moved / static_cast<std::uint64_t>(now - sample_time);
        sample_time = now;
        sample_done = done;
        // An empty slot takes the new speed, so the first sample fills all fifteen and the average
        // starts at it instead of at a fifteenth of it. A real speed of 0 is also treated as
        // empty.
        for (std::size_t i = samples.size() - 1; i > 0; --i)
            samples[i] = samples[i - 1] != 0 ? samples[i - 1] : speed;
        samples[0] = speed;
        std::uint64_t sum = 0;
        for (const std::uint64_t sample : samples)
            sum += sample;
        average = sum / samples.size();
    }

    const std::string speed = speed_text(average);
    line += speed;
    if (average != 0) {
        // Seconds left at the average speed, shown as days:hours:minutes:seconds. For example,
        // 90061 s gives 1:01:01:01.
        const std::uint64_t s = (total - done) / average;
        const std::uint64_t days = s / 86400;
        char left[96];
        std::snprintf(left, sizeof left, "  %u:%02u:%02u:%02u", static_cast<unsigned>(days),
                      static_cast<unsigned>(s / 3600 - 24 * days),
                      static_cast<unsigned>(s / 60 - 60 * (s / 3600)),
                      static_cast<unsigned>(s % 60));
        line += left;
    }
    // When the speed text is shorter than last time, spaces cover the end of the earlier, longer
    // one.
    if (speed_text_length > speed.size())
        line.append(static_cast<std::size_t>(speed_text_length - speed.size()), ' ');
    speed_text_length = speed.size();

    *out_ << line;
    out_->flush();
    // Reports the number of characters after the leading carriage return.
    kest::platform::note_console_column(line.size() - 1);
}

void TransferStats::set_position(std::uint64_t position) {
    // Once complete, later positions are ignored, so the line stays at 100%.
    if (done >= total)
        return;
    done = position > total ? total : position;
    // Redraws without adding bytes. A position below the previous one is taken as it is.
    update(0);
}

void report_upload_progress(TransferStats& stats, std::uint64_t /*total*/, std::uint64_t now) {
    // Positions under 1024 bytes are not drawn. The client's total is ignored in favor of the one
    // given to the constructor.
    if (now >= 1024)
        stats.set_position(now);
}
