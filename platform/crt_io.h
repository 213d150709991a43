#pragma once
// The C runtime's numbered descriptors: POSIX descriptors below 2048, each with a
// per-descriptor record (its handle and state bits) in blocks of 32, as the runtime keeps them.
// Flags use the runtime's values and are translated before they reach the system.
#include "platform/handles.h"

#include <cstdint>
#include <cstdio>

namespace kest::platform {

// Open flags with the C runtime's values (0x4000 is not O_DIRECT here).
constexpr int crt_o_rdonly = 0x0000;
constexpr int crt_o_wronly = 0x0001;
constexpr int crt_o_rdwr = 0x0002;
constexpr int crt_o_append = 0x0008;
constexpr int crt_o_noinherit = 0x0080;
constexpr int crt_o_creat = 0x0100;
constexpr int crt_o_trunc = 0x0200;
constexpr int crt_o_excl = 0x0400;
constexpr int crt_o_text = 0x4000;
constexpr int crt_o_binary = 0x8000;

// State bits of a record's flags byte (the runtime's F... names clash with fcntl.h).
constexpr std::uint8_t IOINFO_OPEN = 0x01;
constexpr std::uint8_t IOINFO_PIPE = 0x08;
constexpr std::uint8_t IOINFO_NOINHERIT = 0x10;
constexpr std::uint8_t IOINFO_APPEND = 0x20;
constexpr std::uint8_t IOINFO_TEXT = 0x80;

// One descriptor's record: the handle slot (-1 detaches it from a handle it shares; a
// descriptor whose slot holds its own number owns only itself), then the flags byte.
struct ioinfo {
    std::int32_t osfhnd;
    std::uint8_t osfile;
    std::uint8_t reserved[11];
};

constexpr int IOINFO_ARRAY_ELTS = 32;
constexpr int crt_max_descriptors = 2048;

// The table of record blocks: the record of d is entry d % 32 of block d / 32. The blocks lie
// back to back. Records of descriptors opened elsewhere are filled in when first looked up.
ioinfo* const* pioinfo();

int _open(const char* path, int flags, int mode);
// Closes the descriptor and the handle its record holds, unless that slot is -1 or its own.
int _close(int fd);
int _dup(int fd);
// 0 on success; the target, when open, is closed first.
int _dup2(int fd, int target);
// A stream over the descriptor; a handle the descriptor owned is released into it, so that
// fclose frees everything.
std::FILE* _fdopen(int fd, const char* mode);
// crt_o_text or crt_o_binary; returns the previous one.
int _setmode(int fd, int mode);
HANDLE _get_osfhandle(int fd);
// A new descriptor, the lowest free one, that owns the handle (looks at append, text and
// no-inherit in flags).
int _open_osfhandle(HANDLE handle, int flags);

// Makes the system descriptor follow its record's append and no-inherit bits.
int _apply_record_flags(int fd);

} // namespace kest::platform
