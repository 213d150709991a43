#pragma once
// POSIX-style descriptor calls that keep the caller's errno whenever they succeed, the
// fopen-style opener file_open, an fcntl emulation, pipes and handle conversion.
#include "platform/crt_io.h"

#include <cstdint>
#include <cstdio>

namespace kest {

// Open flags (the C runtime's values).
inline constexpr int OPEN_RDONLY = platform::crt_o_rdonly;
inline constexpr int OPEN_WRONLY = platform::crt_o_wronly;
inline constexpr int OPEN_RDWR = platform::crt_o_rdwr;
inline constexpr int OPEN_APPEND = platform::crt_o_append;
inline constexpr int OPEN_NOINHERIT = platform::crt_o_noinherit;
inline constexpr int OPEN_CREAT = platform::crt_o_creat;
inline constexpr int OPEN_TRUNC = platform::crt_o_trunc;
inline constexpr int OPEN_EXCL = platform::crt_o_excl;
inline constexpr int OPEN_TEXT = platform::crt_o_text;
inline constexpr int OPEN_BINARY = platform::crt_o_binary;

// Commands of fd_control.
inline constexpr int FD_CONTROL_DUP = 0;
inline constexpr int FD_CONTROL_DUP_NOINHERIT = 1;
inline constexpr int FD_CONTROL_GET_FD_FLAGS = 2;
inline constexpr int FD_CONTROL_SET_FD_FLAGS = 3;
inline constexpr int FD_CONTROL_GET_STATUS_FLAGS = 4;
inline constexpr int FD_CONTROL_SET_STATUS_FLAGS = 5;

int fd_dup(int fd) noexcept;
int fd_dup2(int fd, int target) noexcept; // 0 on success
int fd_dup_noinherit(int fd) noexcept;
// The mode is passed only with OPEN_CREAT.
int fd_open(const char* path, int flags, std::uint16_t mode) noexcept;
// Closes once: after EINTR the descriptor is already gone, so that counts as success.
int fd_close(int fd) noexcept;
int fd_open_null(int flags) noexcept;

// Mode: one of r, w, a, c first (c creates without truncating), then any of +, x, b.
std::FILE* file_open(const char* path, const char* mode) noexcept;

int fd_control(int fd, int command, int argument) noexcept;
// fds[0] reads, fds[1] writes; flags: OPEN_NOINHERIT, OPEN_TEXT or OPEN_BINARY.
int fd_pipe(int* fds, std::uint64_t flags, int minimum) noexcept;
int fd_from_handle_min(platform::HANDLE handle, int flags, int minimum) noexcept;
int fd_dup_handle(platform::HANDLE handle, int minimum, int flags) noexcept;

// Measures the runtime's record size; runs once before main.
void fd_layer_probe() noexcept;
// The measured record size, 0 when the probe found nothing.
unsigned fd_record_size() noexcept;

} // namespace kest
