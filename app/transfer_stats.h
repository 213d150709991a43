#pragma once
// The progress line of one transfer: bytes, bar, percentage, average speed and time left.
#include <array>
#include <cstdint>
#include <iostream>

struct TransferStats {
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    std::array<std::uint64_t, 15> samples{}; // bytes per second, newest first; 0 is empty
    std::uint64_t speed_text_length = 0;
    std::int64_t sample_time = 0;
    std::uint64_t sample_done = 0;
    std::uint64_t average = 0;

    // The clock is the platform's _time64; the line goes to out.
    explicit TransferStats(std::uint64_t total_bytes, std::ostream& out = std::cout);

    // Adds delta bytes, takes a speed sample when a new second has begun and redraws.
    void update(std::uint64_t delta);

    // Moves to a position (a resumed transfer may report less than before) until done.
    void set_position(std::uint64_t position);

private:
    std::ostream* out_;
};

// The HTTP client's upload progress callback, with a TransferStats bound to it.
void report_upload_progress(TransferStats& stats, std::uint64_t total, std::uint64_t now);
