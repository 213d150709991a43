#pragma once
// The access level and embedding flag of "-permission", and their stored text.
#include "kest/string/string.h"

#include <cstdint>
#include <optional>

struct permissions {
    std::int32_t access = 0; // 0 public, 1 unlisted, 2 private
    bool embed = true;
};

// Reads colon-separated tokens such as "au:ed" into value; a bad token throws
// std::runtime_error after the tokens before it have been applied.
void parse_permissions(const kest::string& text, permissions& value);

// "ap:ea" style text; no permissions gives the empty text.
kest::string format_permissions(const std::optional<permissions>& value);
