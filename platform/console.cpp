/*
 * Emulates the console calls of the progress display over a POSIX terminal. Standard output's
 * handle is its file descriptor. The buffer size comes from the TIOCGWINSZ ioctl, or is 80 by 24
 * when that gives no width. The cursor column is whatever note_console_column last stored, and the
 * title goes out as an OSC 0 sequence ending in BEL.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kest::platform {

namespace {

std::size_t& tracked_column() {
    static std::size_t column = 0;
    return column;
}

} // namespace

HANDLE GetStdHandle(DWORD which) {
    return which == STD_OUTPUT_HANDLE ? HANDLE{STDOUT_FILENO} : INVALID_HANDLE_VALUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info) {
    if (info == nullptr || console < 0 || ::isatty(static_cast<int>(console)) != 1)
        return 0;
    winsize size{};
    std::size_t width = 80;
    std::size_t height = 24;
    if (::ioctl(static_cast<int>(console), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        width = size.ws_col;
        height = size.ws_row;
    }
    // width is at least 1 on both paths, so width - 1 cannot wrap; column 100 on an 80-column
    // terminal reports 79.
    const std::size_t column = std::min(tracked_column(), width - 1);
    // Clamped to 32767 so that each size fits in a short.
    info->dwSize = {static_cast<short>(std::min<std::size_t>(width, 32767)),
                    static_cast<short>(std::min<std::size_t>(height, 32767))};
    info->dwCursorPosition = {static_cast<short>(column), 0};
    return 1;
}

BOOL SetConsoleTitleA(const char* title) {
    if (title == nullptr)
        return 0;
    const char* term = std::getenv("TERM");
    if (::isatty(STDOUT_FILENO) != 1 || term == nullptr || *term == '\0' ||
        std::strcmp(term, "dumb") == 0)
        return 1; // no window to carry a title: nothing to show
    std::string sequence = "\033]0;";
    for (const char* c = title; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f)
            sequence += *c;
    sequence += '\007';
    std::fwrite(sequence.data(), 1, sequence.size(), stdout);
    std::fflush(stdout);
    return 1;
}

void note_console_column(std::size_t column) {
    tracked_column() = column;
}

} // namespace kest::platform
