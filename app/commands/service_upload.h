#pragma once
// What the upload and continue commands share: connecting to the service and sending a file
// into its row's session, with a new session when the service has lost the old one.
#include "app/settings.h"
#include "app/transfer_stats.h"
#include "app/youtube_api.h"
#include "kest/string/string.h"

#include <cstdint>

namespace kest::sql {
class connection;
}

// A lost session is replaced at most this often per run; then its 404 or 410 ends the run.
inline constexpr unsigned max_new_sessions_per_run = 3;

// Reads credentials.json and logs in with the settings.
youtube_api connect_service(const settings& values);

// A URL without a video ID names nothing; refused before any request.
void require_video_id(const kest::string& video_id);

// Uploads file into session_url; a new session's URL replaces session_url and the row's.
kest::string upload_into_session(youtube_api& api, kest::sql::connection& db, std::uint64_t row_id,
                                 const kest::string& file, kest::string& session_url,
                                 TransferStats& stats);
