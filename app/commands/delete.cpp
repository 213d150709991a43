/*
 * Deletes a video on the service, named by URL or continuation ID, and then removes its local
 * rows.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/console_input.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/sql/connection.h"

#include <iostream>

void run_delete(const kest::string& program_path, const kest::string& video) {
    kest::sql::connection db = open_video_db(program_path);
    const settings values = read_settings();
    kest::string argument = video;
    video_record_ptr row;
    // row is filled only for a continuation ID. For a URL it stays empty, so delete_video gets id
    // 0 together with the video ID.
    const kest::string video_id = resolve_video_id(argument, db, &row);
    require_video_id(video_id);
    print_settings(std::cout, values, echo_width::wide, false);
    std::cout << "          Video: " << short_link(video_id) << std::endl;
    youtube_api api = connect_service(values);
    api.video_delete(video_id);
    std::cout << std::endl;
    // Rows go only after the service has confirmed the deletion.
    delete_video(db, row ? row->id : 0, video_id);
}
