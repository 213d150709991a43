/*
 * Builds an absolute path from text alone. A relative name is prefixed with the working directory,
 * the segments are folded, and the result is copied into the caller's buffer or a malloc'ed one.
 */
#include "platform/fullpath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace kest::platform {

namespace {

// Only '/' separates here: a backslash is an ordinary character of a POSIX file name.
bool is_separator(char c) { return c == '/'; }

std::string working_directory() {
    // Starts at 4096 bytes and doubles on each ERANGE; any other error returns empty, which
    // _fullpath treats as failure.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

char* _fullpath(char* buffer, const char* path, std::size_t size) {
    if (path == nullptr || *path == '\0') {
        errno = EINVAL;
        return nullptr;
    }
    std::string joined;
    if (!is_separator(path[0])) {
        joined = working_directory();
        if (joined.empty())
            return nullptr;
        joined += '/';
    }
    joined += path;

    // Fold the segments; ".." at the root stays at the root.
    std::vector<std::string> segments;
    std::size_t pos = 0;
    // For example, "/a/./b/../c" folds to "/a/c"; pos = end + 1 steps over the separator and goes
    // past the end after the last segment, which ends the loop.
    while (pos < joined.size()) {
        std::size_t end = pos;
        while (end < joined.size() && !is_separator(joined[end]))
            ++end;
        std::string segment = joined.substr(pos, end - pos);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        pos = end + 1;
    }
    std::string result;
    for (const auto& segment : segments) {
        result.push_back('/');
        result.append(segment);
    }
    // When every segment folds away, as with "/..", the root remains.
    if (result.empty())
        result.push_back('/');

    if (buffer == nullptr) {
        buffer = static_cast<char*>(std::malloc(result.size() + 1));
        if (buffer == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (result.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
}

} // namespace kest::platform
