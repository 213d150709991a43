#include "app/commands/commands.h"

#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/sql/connection.h"

#include <iostream>
#include <string>

void run_list(const kest::string& program_path) {
    kest::sql::connection db = open_video_db(program_path);
    const auto rows = list_videos(db);
    // One write for the whole table: a large database lists as fast as the shell's.
    std::string text = "Continuation ID        File        Size        MD5        URL\n";
    for (const auto& row : rows) {
        text += std::to_string(row.id);
        text += ' ';
        text += row.file;
        text += ' ';
        text += std::to_string(row.size);
        text += ' ';
        text += row.md5;
        text += ' ';
        text += row.ytcode.empty() ? std::string("--Incomplete--") : std::string(short_link(row.ytcode));
        text += '\n';
    }
    std::cout << text << std::endl;
}
