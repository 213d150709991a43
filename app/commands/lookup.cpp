/*
 * Resolves a video URL or continuation ID, echoes the settings and the short link, then asks the
 * service for that video's information.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/console_input.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "kest/sql/connection.h"

#include <iostream>

void run_lookup(const kest::string& program_path, const kest::string& video) {
    kest::sql::connection db = open_video_db(program_path);
    const settings values = read_settings();
    kest::string argument = video;
    const kest::string video_id = resolve_video_id(argument, db);
    // Refuses a URL without a video ID before connecting.
    require_video_id(video_id);
    print_settings(std::cout, values, echo_width::wide, false);
    std::cout << "          Video: " << short_link(video_id) << std::endl;
    youtube_api api = connect_service(values);
    api.video_info(video_id);
    std::cout << std::endl;
}
