/*
 * Prints every stored field of one database row, found by continuation ID, and never connects to
 * the service. An upload without a video code shows --Incomplete-- as its URL.
 */
#include "app/commands/commands.h"
#include "app/metadata_rules.h"
#include "app/short_link.h"
#include "app/video_database.h"
#include "kest/codec/hex.h"
#include "kest/sql/connection.h"

#include <iostream>
#include <stdexcept>

void run_info(const kest::string& program_path, const kest::string& continuation_id) {
    kest::sql::connection db = open_video_db(program_path);
    const video_record_ptr row = find_video(db, kest::parse_u64(continuation_id.c_str()));
    if (!row)
        throw std::runtime_error("Continuation ID not found.");
    // category_name returns null for ids without a name, both gaps in the table and values out of
    // range; such a category prints as an empty field.
    const char* category = category_name(row->category);
    // The endl after the last newline leaves one blank line after the block.
    std::cout << "Continuation ID: " << row->id << '\n'
              << "          Title: " << row->title << '\n'
              << "           Tags: " << row->tags << '\n'
              << "       Category: " << (category != nullptr ? category : "") << '\n'
              << "    Description: " << row->description << '\n'
              << "    Permissions: " << row->permstr << '\n'
              << "           File: " << row->file << '\n'
              << "           Size: " << row->size << '\n'
              << "            MD5: " << row->md5 << '\n'
              << "            URL: "
              << (row->ytcode.empty() ? kest::string("--Incomplete--") : short_link(row->ytcode))
              << '\n'
              << std::endl;
}
