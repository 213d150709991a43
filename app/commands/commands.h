#pragma once
// One function per command; main has checked the argument count and the command word.
// Each writes to standard output and throws on failure; returning means exit status 0.
#include "app/permissions.h"
#include "kest/string/string.h"

#include <cstdint>
#include <optional>

// The four positional arguments of the upload form and its options, already checked
// (title, tags and category by check_upload_arguments).
struct upload_arguments {
    kest::string program_path;
    kest::string video; // upload: file path; update: video URL or continuation ID
    kest::string title;
    kest::string tags;
    std::uint16_t category = 0;
    bool update = false;
    std::optional<permissions> perms; // none without "-permission"
};

// The title, tags and category id checks shared by upload and update; throws
// std::runtime_error with the rule's message, returns the category id.
std::uint16_t check_upload_arguments(const kest::string& title, const kest::string& tags,
                                     const kest::string& category_id);

void run_upload(const upload_arguments& args);
void run_update(const upload_arguments& args);
void run_continue(const kest::string& program_path, const kest::string& continuation_id);
void run_caption(const kest::string& program_path, const kest::string& video,
                 const kest::string& title, const kest::string& captions,
                 const kest::string& language);
void run_list(const kest::string& program_path);
void run_info(const kest::string& program_path, const kest::string& continuation_id);
void run_delete(const kest::string& program_path, const kest::string& video);
void run_lookup(const kest::string& program_path, const kest::string& video);
