/*
 * Gathers user input for the commands. A description comes from standard input, prompted line by
 * line at a terminal and read whole otherwise. A video argument becomes a service video ID: from a
 * URL's path on the short-link host, from its v query parameter on other hosts, or from a database
 * row. The raw contents of credentials.json are read as well.
 */
#include "app/console_input.h"

#include "app/metadata_rules.h"
#include "app/short_link.h"
#include "app/text_lines.h"
#include "kest/net/http/url.h"
#include "platform/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* white_space = " \f\n\r\t\v";

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Compares the tail byte by byte through std::tolower, so any host ending in short_link_host
// matches, in any letter case.
bool ends_with_nocase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::size_t offset = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[offset + i]);
        const auto b = static_cast<unsigned char>(suffix[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

kest::string read_description(std::istream& in, std::ostream& out, bool is_terminal) {
    kest::string text;
    if (is_terminal) {
        out << "\nPlease enter a description. Press Enter/Return thrice when you are done."
            << std::endl;
        // After a line of text, two empty lines end the input; on empty text it takes three. For
        // example "a", "", "" gives "a\r\n\r\n" and then stops.
        while (true) {
            std::string line;
            // So end of input also ends the loop within three reads.
            if (!read_text_line(in, line))
                line.clear(); // at the end of input every read is an empty line
            if (line.empty() && ends_with(text, "\r\n\r\n"))
                break;
            // Trailing whitespace is cut from each line. A line of only spaces still counts as
            // non-empty for the stop test above, and it adds a blank line.
            const std::size_t last = line.find_last_not_of(white_space);
            line.erase(last == std::string::npos ? 0 : last + 1);
            text += line;
            text += "\r\n";
        }
    } else {
        text = kest::string(read_text_all(in));
    }
    text.trim();
    if (!valid_description(text))
        throw std::runtime_error("Description exceeds 5000 characters, or contains < or >");
    return text;
}

kest::string read_description() {
    const bool terminal = kest::platform::_isatty(kest::platform::_fileno(stdin)) != 0;
    return read_description(std::cin, std::cout, terminal);
}

kest::string resolve_video_id(kest::string& video, kest::sql::connection& db,
                              video_record_ptr* row) {
    kest::string video_id;
    // Only an exact lower-case http or https prefix marks a URL; any other text is taken as a
    // decimal continuation ID.
    if (video.starts_with("http://") || video.starts_with("https://")) {
        const kest::net::http::url address(video);
        const auto host = address.effective_host();
        if (ends_with_nocase(std::string(host.data(), host.size()), short_link_host))
            video_id = kest::string(address.path(false));
        else
            video_id = kest::string(address.query().get("v"));
    } else {
        const std::uint64_t id = video.to_uint64(nullptr, 10);
        video_record_ptr found = find_video(db, id);
        if (!found)
            throw std::runtime_error("Continuation ID not found.");
        if (found->ytcode.empty())
            throw std::runtime_error("Movie upload not complete, continue first.");
        video_id = found->ytcode;
        // The row is handed over only on this branch; for a URL, *row keeps whatever the caller
        // put there.
        if (row != nullptr)
            *row = std::move(found);
    }
    // The argument is overwritten with the ID, so from here on the caller's copy names the video.
    video = video_id;
    return video_id;
}

kest::string read_credentials() {
    // Opened relative to the current working directory. The commands call open_video_db, which
    // changes it, before connect_service reads this file.
    std::unique_ptr<std::FILE, file_closer> file(std::fopen("credentials.json", "rb"));
    if (!file)
        throw std::runtime_error(kest::string::concat("Could not access ", "credentials.json", ": ",
                                                      std::strerror(errno)));
    kest::string text;
    char buffer[8192];
    std::size_t got = 0;
    // Read in 8 KiB chunks until fread returns 0.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    return text;
}
