/*
 * Uploads a caption file for an already uploaded video. The video argument, a URL or a
 * continuation ID, is resolved to the service's video ID through the local database. The settings
 * and caption details are then echoed, and the file is sent with a progress line fed by
 * TransferStats.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/console_input.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "app/transfer_stats.h"
#include "kest/sql/connection.h"

#include <iostream>

void run_caption(const kest::string& program_path, const kest::string& video,
                 const kest::string& title, const kest::string& captions,
                 const kest::string& language) {
    kest::sql::connection db = open_video_db(program_path);
    const settings values = read_settings();
    kest::string argument = video;
    // Throws for an unknown or unfinished continuation ID; an empty ID from a URL is refused on
    // the next line, before any connection is made.
    const kest::string video_id = resolve_video_id(argument, db);
    require_video_id(video_id);
    print_settings(std::cout, values, echo_width::wide, true);
    std::cout << "          Title: " << title << '\n'
              << "          Video: " << short_link(video_id) << '\n'
              << "           File: " << captions << std::endl;
    youtube_api api = connect_service(values);
    // A relative captions path names a file in the program's directory, entered above.
    TransferStats stats(file_size(captions));
    // The callback passes each progress report straight to the shared progress printer, which uses
    // the file's size.
    api.upload_caption(video_id, title, captions, language,
                       [&stats](std::uint64_t total, std::uint64_t now) {
                           report_upload_progress(stats, total, now);
                       });
    std::cout << std::endl;
}
