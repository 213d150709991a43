#pragma once
// The service's short link of a video.
#include "kest/string/string.h"

inline constexpr const char* short_link_host = "youtu.be";

// "http://youtu.be/" and the video ID.
kest::string short_link(const kest::string& video_id);
