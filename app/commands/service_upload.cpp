/*
 * Shared service steps for the commands: connecting with the stored credentials and settings, and
 * sending a file into an upload session. When the service reports the session lost, a limited
 * number of new sessions is tried.
 */
#include "app/commands/service_upload.h"

#include "app/console_input.h"
#include "app/video_database.h"
#include "app/youtube_exception.h"

#include <stdexcept>

youtube_api connect_service(const settings& values) {
    const kest::string credentials = read_credentials();
    return youtube_api(credentials, values.ip_version, values.debug, values.upload_limit,
                       default_service_environment());
}

void require_video_id(const kest::string& video_id) {
    if (video_id.empty())
        throw std::runtime_error("The video URL holds no video ID.");
}

kest::string upload_into_session(youtube_api& api, kest::sql::connection& db, std::uint64_t row_id,
                                 const kest::string& file, kest::string& session_url,
                                 TransferStats& stats) {
    const youtube_api::progress_callback progress = [&stats](std::uint64_t total,
                                                             std::uint64_t now) {
        report_upload_progress(stats, total, now);
    };
    unsigned new_sessions = 0;
    while (true) {
        try {
            return api.upload(file, session_url, progress);
        } catch (const youtube_exception& error) {
            // Only 404 and 410 mean the session is gone. Any other service error is rethrown
            // unchanged, and so is a fourth loss once three new sessions have been made.
            const bool lost = error.status() == 404 || error.status() == 410;
            if (!lost || new_sessions >= max_new_sessions_per_run)
                throw;
        }
        ++new_sessions;
        session_url = api.create_upload(file);
        // The new URL is saved at once, so a later continue resumes into this session rather than
        // the lost one.
        set_video_upload_url(db, row_id, session_url);
    }
}
