/*
 * Holds the metadata rules. Title, description and tags have length limits and must not contain
 * angle brackets, and each tag has length bounds. It also keeps a category table indexed by id and
 * a lookup from file extension to MIME type.
 */
#include "app/metadata_rules.h"

#include <cstring>

namespace {

constexpr std::size_t title_limit = 100;
constexpr std::size_t description_limit = 5000;
constexpr std::size_t tags_limit = 500;
constexpr std::size_t tag_min = 2;
constexpr std::size_t tag_max = 30;

bool has_angle_bracket(const kest::string& text) {
    return text.find_first_of("<>") != std::string::npos;
}

// Indexed by category id. A null entry is an id with no name: category_name reports it as null and
// check_upload_arguments refuses it.
constexpr std::array<const char*, 30> category_names = {
    nullptr,
    "Film & Animation",
    "Autos & Vehicles",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Music",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Pets & Animals",
    nullptr,
    "Sports",
    "Short Movies",
    "Travel & Events",
    "Gaming",
    "Videoblogging",
    "People & Blogs",
    "Comedy",
    "Entertainment",
    "News & Politics",
    "Howto & Style",
    "Education",
    "Science & Technology",
    "Nonprofits & Activism",
};

struct mime_entry {
    const char* extension;
    const char* type;
};

constexpr std::array<mime_entry, 6> mime_types = {{
    {"mp4", "video/mp4"},
    {"mkv", "video/x-matroska"},
    {"avi", "video/x-msvideo"},
    {"ogv", "video/ogg"},
    {"ogm", "video/ogg"},
    {"webm", "video/webm"},
}};

} // namespace

const std::array<const char*, 3> privacy_names = {"public", "unlisted", "private"};

bool valid_title(const kest::string& title) {
    return title.size() <= title_limit && !has_angle_bracket(title);
}

bool valid_description(const kest::string& description) {
    return description.size() <= description_limit && !has_angle_bracket(description);
}

std::vector<kest::string> split_tags(const kest::string& tags) {
    std::vector<kest::string> result;
    std::size_t start = 0;
    // The <= bound lets the piece after the last comma be read; when the search finds no comma,
    // the end of the string stands in for it.
    while (start <= tags.size()) {
        std::size_t comma = tags.find(',', start);
        if (comma == std::string::npos)
            comma = tags.size();
        // Empty pieces are dropped, so "a,,b," gives "a" and "b". Spaces are kept, so " ab" counts
        // as a three-character tag.
        if (comma > start)
            result.emplace_back(tags.substr(start, comma - start));
        start = comma + 1;
    }
    return result;
}

bool valid_tags(const kest::string& tags) {
    // The 500 limit covers the whole string including commas. An empty string passes, since it
    // yields no tags.
    if (tags.size() > tags_limit || has_angle_bracket(tags))
        return false;
    for (const auto& tag : split_tags(tags))
        if (tag.size() < tag_min || tag.size() > tag_max)
            return false;
    return true;
}

unsigned category_count() {
    return static_cast<unsigned>(category_names.size());
}

const char* category_name(unsigned id) {
    return id < category_names.size() ? category_names[id] : nullptr;
}

// The extension is everything after the last dot and is compared case-sensitively. So "clip.MP4"
// falls back to application/octet-stream, and so does "a.dir/file", whose extension is "dir/file".
// A name with no dot is compared whole.
const char* mime_type_for(const kest::string& file_name) {
    const std::size_t dot = file_name.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string(file_name) : file_name.std::string::substr(dot + 1);
    for (const auto& entry : mime_types)
        if (extension == entry.extension)
            return entry.type;
    return "application/octet-stream";
}
