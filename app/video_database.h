#pragma once
// The "videos" table of ferrowind.db: one row per upload, its ID the continuation ID.
#include "kest/string/string.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace kest::sql {
class connection;
}

struct video_record {
    std::uint64_t id = 0; // continuation ID; 0 until stored
    kest::string file;    // absolute path of the video file
    std::uint64_t size = 0;
    kest::string md5; // 32 lower-case hex digits
    std::uint16_t category = 0;
    kest::string title;
    kest::string tags;
    kest::string description;
    kest::string permstr; // five-character permissions text, or empty
    kest::string upurl;   // resumable session URL
    kest::string ytcode;  // the service's video ID; empty while unfinished
};

// find_video hands out rows on the heap; the caller owns them.
using video_record_ptr = std::unique_ptr<video_record>;

// Enters the directory holding the program (the text before the last '/' or '\' of its path),
// opens ferrowind.db there read-write-create and brings the table to schema version 3.
kest::sql::connection open_video_db(const kest::string& program_path);

void upgrade_video_db(kest::sql::connection& db);

std::deque<video_record> list_videos(kest::sql::connection& db);

// The rows of list_videos one at a time, in the same order, without keeping them: the record
// handed to visit is reused for the next row.
void for_each_video(kest::sql::connection& db,
                    const std::function<void(const video_record&)>& visit);

// Null when no row has that ID.
video_record_ptr find_video(kest::sql::connection& db, std::uint64_t id);

// ID 0 inserts a row and returns its new ID; any other ID rewrites that row's metadata.
std::uint64_t save_video(kest::sql::connection& db, const video_record& record);

void set_video_upload_url(kest::sql::connection& db, std::uint64_t id, const kest::string& url);

void set_video_code(kest::sql::connection& db, std::uint64_t id, const kest::string& video_id);

// Removes every row with that ID or that video ID.
void delete_video(kest::sql::connection& db, std::uint64_t id, const kest::string& video_id);

void delete_video_record(video_record_ptr& record);
