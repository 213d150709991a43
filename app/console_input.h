#pragma once
// The description from standard input, the video argument and credentials.json.
#include "app/video_database.h"
#include "kest/string/string.h"

#include <iosfwd>

// Reads standard input: line by line with a prompt at a terminal, else to its end. Throws
// std::runtime_error when the description rule is broken.
kest::string read_description();
kest::string read_description(std::istream& in, std::ostream& out, bool is_terminal);

// A video URL or a continuation ID to the service's video ID; video is replaced by the result.
// With row given, the row of a continuation ID is handed over there.
kest::string resolve_video_id(kest::string& video, kest::sql::connection& db,
                              video_record_ptr* row = nullptr);

// The whole text of credentials.json in the working directory.
kest::string read_credentials();
