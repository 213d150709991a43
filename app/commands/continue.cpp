/*
 * Resumes an interrupted upload by its continuation ID. A row that already has a video code only
 * prints its link. Otherwise the file is digested again and must match the stored size and MD5.
 * The upload then resumes into the row's stored session, which is replaced if the service has lost
 * it. Finally the new video code is stored and the row's metadata is sent.
 */
#include "app/commands/commands.h"
#include "app/commands/service_upload.h"
#include "app/file_digest.h"
#include "app/settings.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/codec/hex.h"
#include "kest/sql/connection.h"

#include <iostream>
#include <optional>
#include <stdexcept>

void run_continue(const kest::string& program_path, const kest::string& continuation_id) {
    kest::sql::connection db = open_video_db(program_path);
    const settings values = read_settings();
    const video_record_ptr row = find_video(db, kest::parse_u64(continuation_id.c_str()));
    if (!row)
        throw std::runtime_error("Continuation ID not found.");
    if (!row->ytcode.empty()) {
        std::cout << "URL: " << short_link(row->ytcode) << std::endl;
        return;
    }
    print_settings(std::cout, values, echo_width::narrow, true);
    std::cout << " File: " << row->file << std::endl;
    const file_digest digest = digest_file(row->file);
    // Guards against sending a different file into the old session. An unreadable file digests to
    // size 0 with empty MD5, so it fails this check against any row holding a real digest.
    if (digest.size != row->size || digest.md5 != row->md5)
        throw std::runtime_error("File contents have changed.");
    std::cout << " Size: " << digest.size << '\n' << "  MD5: " << digest.md5 << std::endl;

    youtube_api api = connect_service(values);
    TransferStats stats(digest.size);
    const kest::string video_id =
        upload_into_session(api, db, row->id, row->file, row->upurl, stats);
    std::cout << "\n  URL: " << short_link(video_id) << std::endl;
    // Stored before the metadata request, so a failure there still leaves the row complete, and a
    // rerun only prints the URL.
    set_video_code(db, row->id, video_id);

    // The replacements exist only for the request; the row keeps what it had.
    const kest::string title = row->title.empty() ? kest::string("Title") : row->title;
    const kest::string description =
        row->description.empty() ? kest::string("Description") : row->description;
    // Permissions are sent only when the row recorded some; an empty permstr passes a null
    // pointer.
    std::optional<permissions> perms;
    if (!row->permstr.empty()) {
        perms = permissions{};
        parse_permissions(row->permstr, *perms);
    }
    api.update_metadata(video_id, title, description, row->category, row->tags,
                        perms ? &*perms : nullptr);
}
