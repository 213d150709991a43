/*
 * Drops the CR of each CR LF pair, as text-mode reading does.
 */
#include "app/text_lines.h"

#include <iterator>

bool read_text_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    // The eof test keeps a CR on a last line that has no LF after it.
    if (!in.eof() && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string read_text_all(std::istream& in) {
    std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    return text;
}
