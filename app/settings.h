#pragma once
// settings.txt: three optional lines (IP version, debug, upload limit) and their echo.
#include "kest/string/string.h"

#include <cstdint>
#include <iosfwd>

struct settings {
    std::int32_t ip_version = 0; // 0 any, 1 IPv4 only, 2 IPv6 only
    bool debug = false;
    std::int64_t upload_limit = -1; // bytes per second; -1 means none
    kest::string ip_line;           // the lines as read, for the echo
    kest::string debug_line;
    kest::string limit_line;
};

std::int32_t parse_ip_setting(const kest::string& line);
bool parse_debug_setting(const kest::string& line);
std::int64_t parse_limit_setting(const kest::string& line);

// Reads settings.txt from the working directory; a missing file gives the defaults.
settings read_settings();
settings parse_settings(std::istream& in);

enum class echo_width { wide = 17, narrow = 7 };

// Prints the IP, Debug and (when asked) Limit lines whose line in the file was not empty.
void print_settings(std::ostream& out, const settings& values, echo_width width, bool with_limit);
