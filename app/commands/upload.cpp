/*
 * Uploads a new video. The path is made absolute and the file's size and MD5 are taken. A service
 * upload session is created and recorded in a new row, whose ID is printed as the continuation ID.
 * Then the file is sent, the video code stored and the metadata set. Saving the row before sending
 * lets continue resume an interrupted transfer from the stored session URL.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/console_input.h"
#include "app/file_digest.h"
#include "app/metadata_rules.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/sql/connection.h"
#include "platform/fullpath.h"

#include <iostream>
#include <stdexcept>
#include <vector>

void run_upload(const upload_arguments& args) {
    // Read first, so a bad description fails before the database, the file or the service is
    // touched.
    const kest::string description = read_description();
    // Absolute before open_video_db changes the working directory.
    std::vector<char> buffer(32768, '\0');
    const char* full = kest::platform::_fullpath(buffer.data(), args.video.c_str(), buffer.size());
    // A failed _fullpath leaves an empty path, which digest_file cannot open, so the run ends at
    // the size check below.
    const kest::string path(full != nullptr ? full : "");
    kest::sql::connection db = open_video_db(args.program_path);
    const settings values = read_settings();
    print_settings(std::cout, values, echo_width::wide, true);
    std::cout << "          Title: " << args.title << '\n'
              << "           Tags: " << args.tags << '\n'
              << "       Category: " << category_name(args.category) << '\n'
              << "    Description: " << description << '\n'
              << "           File: " << path << '\n'
              << std::flush;

    const file_digest digest = digest_file(path);
    // An empty file is refused as well, because its size of 0 looks the same as an unreadable
    // file.
    if (digest.size == 0 || digest.md5.empty())
        throw std::runtime_error("Could not get file contents.");
    std::cout << "           Size: " << digest.size << '\n'
              << "            MD5: " << digest.md5 << '\n'
              << std::flush;

    youtube_api api = connect_service(values);
    kest::string session_url = api.create_upload(path);

    video_record record;
    record.file = path;
    record.size = digest.size;
    record.md5 = digest.md5;
    record.category = args.category;
    record.title = args.title;
    record.tags = args.tags;
    record.description = description;
    record.permstr = format_permissions(args.perms);
    record.upurl = session_url;
    const std::uint64_t id = save_video(db, record);
    std::cout << "Continuation ID: " << id << std::endl;

    TransferStats stats(digest.size);
    const kest::string video_id = upload_into_session(api, db, id, path, session_url, stats);
    std::cout << "\n            URL: " << short_link(video_id) << std::endl;
    // Stored before the metadata call, so a failed metadata request still leaves a complete row.
    set_video_code(db, id, video_id);
    api.update_metadata(video_id, args.title, description, args.category, args.tags,
                        args.perms ? &*args.perms : nullptr);
}
