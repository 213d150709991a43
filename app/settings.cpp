/*
 * Reads up to three lines of settings.txt in the order IP version, debug, upload limit. Each line
 * is kept as read, and its value is derived from it. Words are compared as whole lines through
 * kest::istring, so a value with surrounding spaces matches none of them. print_settings echoes
 * only the settings whose line was not empty.
 */
#include "app/settings.h"

#include "app/text_lines.h"
#include "kest/string/istring.h"

#include <fstream>
#include <initializer_list>
#include <ostream>

namespace {

bool matches_any(const kest::string& line, std::initializer_list<const char*> words) {
    const kest::istring folded(line.data(), line.size());
    for (const char* word : words)
        if (folded == word)
            return true;
    return false;
}

} // namespace

std::int32_t parse_ip_setting(const kest::string& line) {
    if (matches_any(line, {"ipv4", "v4", "4"}))
        return 1;
    if (matches_any(line, {"ipv6", "v6", "6"}))
        return 2;
    // Any other text, including an empty line, means either version.
    return 0;
}

bool parse_debug_setting(const kest::string& line) {
    return matches_any(line, {"debug", "true", "d", "on", "enable", "enabled"});
}

std::int64_t parse_limit_setting(const kest::string& line) {
    // Only digits are accepted. "-1", "1k" or an empty line give -1, meaning no limit, while "0"
    // is kept as 0.
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return line.to_int64(nullptr, 10);
}

settings parse_settings(std::istream& in) {
    settings values;
    kest::string* lines[] = {&values.ip_line, &values.debug_line, &values.limit_line};
    for (kest::string* line : lines) {
        std::string text;
        // Stops at the end of the input and leaves the later lines empty, so a two-line file has
        // no limit line.
        if (!read_text_line(in, text))
            break;
        *line = kest::string(text);
    }
    values.ip_version = parse_ip_setting(values.ip_line);
    values.debug = parse_debug_setting(values.debug_line);
    values.upload_limit = parse_limit_setting(values.limit_line);
    return values;
}

settings read_settings() {
    // A file that cannot be opened reads as three empty lines.
    std::ifstream file("settings.txt", std::ios::binary);
    return parse_settings(file);
}

void print_settings(std::ostream& out, const settings& values, echo_width width, bool with_limit) {
    // Wide pads each label to 17 characters and narrow to 7, matching the values of echo_width.
    const bool wide = width == echo_width::wide;
    if (!values.ip_line.empty()) {
        static constexpr const char* ip_names[] = {"Any", "v4", "v6"};
        // An ip_version outside 0..2 is shown as Any.
        out << (wide ? "             IP: " : "   IP: ")
            << ip_names[values.ip_version >= 0 && values.ip_version <= 2 ? values.ip_version : 0]
            << '\n';
    }
    if (!values.debug_line.empty())
        out << (wide ? "          Debug: " : "Debug: ") << (values.debug ? "On" : "Off") << '\n';
    if (with_limit && !values.limit_line.empty()) {
        out << (wide ? "          Limit: " : "Limit: ");
        // Any accepted limit is echoed as the line was written, for example "007", not as the
        // parsed number.
        if (values.upload_limit == -1)
            out << "Off";
        else
            out << values.limit_line;
        out << '\n';
    }
}
