// The jar's cookie file: Netscape layout, one cookie per TAB-separated line,
// with "#COOKIE_" lines before cookies that carry version, ports and comments.

#include "kest/codec/posix_io.h"
#include "kest/net/http/cookies.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kest::net::http {

namespace {

// Written as the first text of every saved file; load skips it as a '#' line.
constexpr const char* file_header = "#Netscape HTTP cookie File\n\n";
// Eight characters long, matching the compare(0, 8, ...) in load.
constexpr const char* extension_prefix = "#COOKIE_";
// Ten characters long, matching the compare(0, 10, ...) and substr(10) in load; a line with this
// prefix is read as a cookie and not skipped as a comment.
constexpr const char* http_only_prefix = "#HttpOnly_";

struct file_closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A run of separators counts as one and empty fields vanish: "a\t\tb\t" gives ["a", "b"].
std::vector<kest::string> fields_between_runs(const kest::string& line, char separator) {
    std::vector<kest::string> fields;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t begin = line.find_first_not_of(separator, pos);
        if (begin == kest::string::npos)
            break;
        const std::size_t end = line.find(separator, begin);
        fields.push_back(line.substr(begin, end == kest::string::npos ? end : end - begin));
        if (end == kest::string::npos)
            break;
        pos = end;
    }
    return fields;
}

// A version 0 cookie with no ports, no comment and a comment URL that prints as "/" needs no
// extension line.
bool needs_extension(const cookie& c) {
    return c.version() != 0 || !c.ports().empty() || !c.comment().empty() ||
           c.comment_url().str() != "/";
}

kest::string extension_line(const cookie& c) {
    kest::string line;
    // Versions other than 0, 1 and 2 get no tag.
    switch (c.version()) {
    case 0:
        line += "#COOKIE_NETSCAPE\t";
        break;
    case 1:
        line += "#COOKIE_RFC2109\t";
        break;
    case 2:
        line += "#COOKIE_RFC2965\t";
        break;
    default:
        break;
    }
    // "0" stands for any port; otherwise the set's ports go out in ascending order, as "80,443".
    if (c.ports().empty()) {
        line += '0';
    } else {
        bool first = true;
        for (const std::uint16_t port : c.ports()) {
            if (!first)
                line += ',';
            line += std::to_string(port);
            first = false;
        }
    }
    line += "\t\"";
    line += c.comment().url_encode(kest::string());
    line += "\"\t\"";
    line += c.comment_url().str();
    line += "\"\n";
    return line;
}

kest::string cookie_line(const cookie& c) {
    const kest::string domain(c.domain().str());
    kest::string line;
    if (!c.script_visible())
        line += http_only_prefix;
    line += domain;
    // The second Netscape field is TRUE for a domain with a leading dot; load does not read it and
    // keeps the dot in the domain instead.
    line += !domain.empty() && domain[0] == '.' ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path();
    line += c.secure() ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(c.expires());
    line += '\t';
    line += c.name().str();
    line += '\t';
    line += c.value();
    line += '\n';
    return line;
}

bool enclosed_in_quotes(const kest::string& text) {
    // More than two characters are required, so an empty quoted field is treated as absent.
    return text.size() > 2 && text.front() == '"' && text.back() == '"';
}

void apply_extension(cookie& c, const kest::string& extension) {
    const std::vector<kest::string> fields = fields_between_runs(extension, '\t');
    // An extension with fewer than four fields leaves the cookie unchanged.
    if (fields.size() < 4)
        return;
    if (fields[0] == "#COOKIE_RFC2109")
        c.set_version(1);
    else if (fields[0] == "#COOKIE_RFC2965")
        c.set_version(2);
    else
        c.set_version(0);
    // "0" keeps the empty set, which means any port.
    if (fields[1] != "0") {
        cookie::port_set ports;
        for (const kest::string& piece : fields_between_runs(fields[1], ','))
            ports.insert(piece.to_ushort(nullptr, 10));
        c.set_ports(ports);
    }
    if (enclosed_in_quotes(fields[2]))
        c.set_comment(fields[2].substr(1, fields[2].size() - 2).url_decode());
    if (enclosed_in_quotes(fields[3]))
        c.set_comment_url(url(fields[3].substr(1, fields[3].size() - 2)));
}

// The whole file; false when it cannot be opened or read.
bool read_file(const char* file_name, std::string& content) {
    const file_ptr file(kest::file_open(file_name, "rb"));
    if (!file)
        return false;
    char buffer[8192];
    std::size_t got = 0;
    // Reads in 8 KiB chunks until fread returns 0; ferror then tells a read error apart from end
    // of file.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, got);
    return std::ferror(file.get()) == 0;
}

} // namespace

cookies::cookies(const char* file_name) {
    // A load that throws leaves no partly filled list behind; a load that only fails to open the
    // file returns false, which is not an error here.
    try {
        load(file_name);
    } catch (...) {
        list_.clear();
        throw;
    }
}

bool cookies::save(const char* file_name, bool include_session) {
    kest::string text(file_header);
    // The loop advances through sweep, whose result is the next entry written. Session cookies,
    // with expires 0, are left out unless include_session is set.
    for (auto it = sweep(list_.begin()); it != list_.end(); it = sweep(std::next(it))) {
        if (it->expires() == 0 && !include_session)
            continue;
        // The extension line must come right before its cookie line, because load applies a
        // pending extension only to the next line.
        if (needs_extension(*it))
            text += extension_line(*it);
        text += cookie_line(*it);
    }
    text += '\n';

    // A new file renamed over the old one: a failed save leaves the old file
    // whole, and deleted cookies cannot come back from an older block.
    std::string temporary = std::string(file_name) + ".XXXXXX";
    // The temporary name sits beside the target in the same directory, and mkstemp fills in the
    // XXXXXX.
    const int fd = mkstemp(temporary.data());
    if (fd == -1)
        return false;
    file_ptr file(fdopen(fd, "wb"));
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // The data counts as written only after a full fwrite, a flush and an fsync.
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                   std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    // release hands the FILE to fclose exactly once, so the unique_ptr does not close it again; a
    // failing fclose also fails the save.
    written = std::fclose(file.release()) == 0 && written;
    if (!written || std::rename(temporary.c_str(), file_name) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool cookies::load(const char* file_name) {
    std::string content;
    if (!read_file(file_name, content))
        return false;
    kest::string pending;
    std::size_t pos = 0;
    // Only text ending in '\n' is read, so anything after the last newline is ignored; a "\r\n"
    // ending is stripped as well.
    for (std::size_t end; (end = content.find('\n', pos)) != std::string::npos; pos = end + 1) {
        std::size_t line_end = end;
        if (line_end > pos && content[line_end - 1] == '\r')
            --line_end;
        const kest::string line(content.substr(pos, line_end - pos));
        if (line.compare(0, 8, extension_prefix) == 0) {
            pending = line;
            continue;
        }
        // Every other '#' line, the file header included, is a comment.
        if (!line.empty() && line[0] == '#' && line.compare(0, 10, http_only_prefix) != 0)
            continue;

        cookie c;
        c.set_version(0);
        if (!pending.empty())
            apply_extension(c, pending);
        // Any line that is not a comment, even a blank or rejected one, uses up the pending
        // extension.
        pending.clear();
        const std::vector<kest::string> fields = fields_between_runs(line, '\t');
        // Because empty fields vanish in the split, a line with an empty value has six fields and
        // is skipped.
        if (fields.size() < 7)
            continue;
        if (fields[0].compare(0, 10, http_only_prefix) == 0) {
            c.set_domain(kest::istring(fields[0].substr(10)));
            c.set_script_visible(false);
        } else {
            c.set_domain(kest::istring(fields[0]));
            c.set_script_visible(true);
        }
        // fields[1], the subdomain flag, is not read.
        c.set_path(fields[2]);
        c.set_secure(fields[3] == "TRUE");
        c.set_expires(fields[4].to_int64(nullptr, 10));
        c.set_name(kest::istring(fields[5]));
        c.set_value(fields[6]);
        store(c);
    }
    return true;
}

} // namespace kest::net::http
