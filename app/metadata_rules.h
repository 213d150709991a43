#pragma once
// The service's metadata limits, its categories, privacy words and video content types.
#include "kest/string/string.h"

#include <array>
#include <vector>

bool valid_title(const kest::string& title);
bool valid_description(const kest::string& description);
bool valid_tags(const kest::string& tags);

// The runs of bytes between commas; empty runs are no tag and nothing is trimmed.
std::vector<kest::string> split_tags(const kest::string& tags);

unsigned category_count();

// Null for an empty slot or an id above 29.
const char* category_name(unsigned id);

// Indexed by permissions::access.
extern const std::array<const char*, 3> privacy_names;

// Content type from the text after the last full stop; static storage.
const char* mime_type_for(const kest::string& file_name);
