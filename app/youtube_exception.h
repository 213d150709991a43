#pragma once
// A failure that the video service reported, or a reply that lacks what is needed.
#include <stdexcept>
#include <string>

class youtube_exception : public std::runtime_error {
public:
    // kind: the failing operation, 1 to 9; status: the reply's HTTP status, 0 when none.
    youtube_exception(int kind, int status, const std::string& message);
    youtube_exception(int kind, const std::string& message);

    int kind() const noexcept { return kind_; }
    int status() const noexcept { return status_; }

private:
    int kind_;
    int status_;
};

// The failing operations.
namespace youtube_failure {
inline constexpr int credentials = 1;
inline constexpr int login = 2;
inline constexpr int video_create = 3;
inline constexpr int video_upload = 4;
inline constexpr int metadata_update = 5;
inline constexpr int video_delete = 6;
inline constexpr int video_info = 7;
inline constexpr int caption_create = 8;
inline constexpr int caption_upload = 9;
} // namespace youtube_failure
