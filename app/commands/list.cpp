#include "app/commands/commands.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/sql/connection.h"

#include <iostream>
#include <string>

namespace {

// Large tables go out in a few big writes instead of one per field.
constexpr std::size_t flush_threshold = 1 << 16;

} // namespace

void run_list(const kest::string& program_path) {
    kest::sql::connection db = open_video_db(program_path);
    std::string text = "Continuation ID        File        Size        MD5        URL\n";
    text.reserve(flush_threshold + 4096);
    // Rows stream straight to the output: a large table needs no copy of itself in memory.
    for_each_video(db, [&text](const video_record& row) {
        text.append(std::to_string(row.id)).append(1, ' ');
        text.append(row.file).append(1, ' ');
        text.append(std::to_string(row.size)).append(1, ' ');
        text.append(row.md5).append(1, ' ');
        if (row.ytcode.empty())
            text.append("--Incomplete--");
        else
            text.append(short_link(row.ytcode));
        text.append(1, '\n');
        if (text.size() >= flush_threshold) {
            std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    });
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout << std::endl;
}
