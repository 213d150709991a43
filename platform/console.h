#pragma once
// The few console calls of the progress display, over a POSIX terminal.
#include <cstddef>
#include <cstdint>

namespace kest::platform {

using HANDLE = std::intptr_t;
using DWORD = std::uint32_t;
using BOOL = int;

constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr HANDLE INVALID_HANDLE_VALUE = -1;

struct COORD {
    short X;
    short Y;
};

struct CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
};

// The handle of a standard stream; only the standard output handle is known.
HANDLE GetStdHandle(DWORD which);

// Fails (returns 0) when the handle is not a terminal. The cursor column is the length of the
// line last reported through note_console_column, clipped to the terminal's width.
BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info);

// Sets the terminal window's title with an OSC sequence on standard output, only when it is a
// terminal whose TERM is set and not "dumb". Control characters of the title are dropped.
BOOL SetConsoleTitleA(const char* title);

// A terminal does not tell its cursor column; whoever draws a line reports its length here.
void note_console_column(std::size_t column);

} // namespace kest::platform
