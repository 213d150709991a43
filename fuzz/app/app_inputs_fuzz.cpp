// Feeds one input to each parser of the program's own inputs; the first byte picks which.
#include "app/commands/commands.h"
#include "app/console_input.h"
#include "app/metadata_rules.h"
#include "app/permissions.h"
#include "app/settings.h"
#include "kest/sql/connection.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

kest::sql::connection& video_db() {
    static kest::sql::connection db = [] {
        kest::sql::connection opened(":memory:", 2);
        upgrade_video_db(opened);
        video_record finished;
        finished.file = kest::string("/v/a.mp4");
        set_video_code(opened, save_video(opened, finished), kest::string("abc"));
        save_video(opened, finished);
        return opened;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const kest::string input(text);
    try {
        switch (data[0] % 6) {
        case 0: {
            std::istringstream file(text);
            std::ostringstream echo;
            const settings values = parse_settings(file);
            print_settings(echo, values, echo_width::wide, true);
            print_settings(echo, values, echo_width::narrow, false);
            break;
        }
        case 1: {
            permissions value;
            parse_permissions(input, value);
            permissions again;
            parse_permissions(format_permissions(value), again);
            if (again.access != value.access || again.embed != value.embed)
                __builtin_trap();
            break;
        }
        case 2: {
            valid_title(input);
            valid_description(input);
            valid_tags(input);
            split_tags(input);
            mime_type_for(input);
            check_upload_arguments(kest::string("title"), kest::string("ab"), input);
            break;
        }
        case 3:
        case 4: {
            std::istringstream in(text);
            std::ostringstream out;
            read_description(in, out, data[0] % 6 == 3);
            break;
        }
        case 5: {
            kest::string video = input;
            video_record_ptr row;
            resolve_video_id(video, video_db(), &row);
            break;
        }
        }
    } catch (const std::runtime_error&) {
        // Refused input is reported to the user; only crashes matter here.
    }
    return 0;
}
