#pragma once
// Slash-path normalisation for every string class: empty, "." and ".."
// segments removed; "/" is the only separator and the dots compare as plain
// characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kest::detail {

template <class CharT, class Traits>
std::basic_string<CharT, Traits> normalize_path(std::basic_string_view<CharT, Traits> path) {
    using view = std::basic_string_view<CharT, Traits>;
    const CharT slash = CharT('/');
    const CharT dot = CharT('.');
    const auto is_dot = [&](view s) { return s.size() == 1 && s[0] == dot; };
    const auto is_dot_dot = [&](view s) { return s.size() == 2 && s[0] == dot && s[1] == dot; };

    const bool absolute = !path.empty() && path[0] == slash;

    // Walking the segments with removals behind the cursor is a stack: ".."
    // takes back the segment before it unless that is itself a kept "..".
    std::vector<view> kept;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == slash) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < path.size() && path[end] != slash)
            ++end;
        const view segment = path.substr(i, end - i);
        i = end;
        if (is_dot(segment))
            continue;
        if (is_dot_dot(segment)) {
            if (kept.empty()) {
                if (!absolute)
                    kept.push_back(segment); // nothing lies above the root
            } else if (is_dot_dot(kept.back())) {
                kept.push_back(segment);
            } else {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(segment);
    }

    std::basic_string<CharT, Traits> result;
    if (absolute)
        result.push_back(slash);
    for (const view s : kept) {
        result.append(s.data(), s.size());
        result.push_back(slash);
    }
    if (!kept.empty()) {
        const auto ends_with = [&](view tail) {
            return path.size() >= tail.size() && path.substr(path.size() - tail.size()) == tail;
        };
        const CharT slash_dot[] = {slash, dot, dot};
        const bool keep_slash = is_dot_dot(kept.back()) || path.back() == slash ||
                                ends_with(view(slash_dot, 2)) || ends_with(view(slash_dot, 3));
        if (!keep_slash)
            result.pop_back();
    }
    return result;
}

} // namespace kest::detail
