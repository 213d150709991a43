/*
 * Replaces a video's title, tags, category, description and permissions on the service. When the
 * video was named by continuation ID, the same values are then written into its local row.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/console_input.h"
#include "app/metadata_rules.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/sql/connection.h"

#include <iostream>

void run_update(const upload_arguments& args) {
    kest::sql::connection db = open_video_db(args.program_path);
    const settings values = read_settings();
    kest::string video = args.video;
    video_record_ptr row;
    const kest::string video_id = resolve_video_id(video, db, &row);
    require_video_id(video_id);
    // Read and checked before anything is printed or sent, so a bad description fails before
    // connecting.
    const kest::string description = read_description();
    print_settings(std::cout, values, echo_width::wide, true);
    std::cout << "          Title: " << args.title << '\n'
              << "           Tags: " << args.tags << '\n'
              << "       Category: " << category_name(args.category) << '\n'
              << "    Description: " << description << '\n'
              << "          Video: " << short_link(video_id) << '\n'
              << std::flush;

    youtube_api api = connect_service(values);
    api.update_metadata(video_id, args.title, description, args.category, args.tags,
                        args.perms ? &*args.perms : nullptr);
    // A URL leaves row empty, so a video named by URL changes only on the service. The row is
    // saved only after update_metadata has returned.
    if (row) {
        row->title = args.title;
        row->tags = args.tags;
        row->category = args.category;
        row->description = description;
        row->permstr = format_permissions(args.perms);
        save_video(db, *row);
    }
}
