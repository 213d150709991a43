/*
 * Keeps one record per runtime descriptor number, holding a handle slot and state bits, and
 * exposes them through a table of block pointers. Each entry point first looks the descriptor up
 * with open_record. That call checks the system's view, clears a stale record and adopts an open
 * descriptor that has no record. The entry point then acts on the system and rewrites the record
 * with set_record. Descriptors the system hands out at or above the table size are closed again by
 * keep_in_table, so every record index stays in range. Flags arrive in the runtime's values and
 * are translated before any open or fcntl call.
 */
#include "platform/crt_io.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest::platform {
namespace {

// Zeroed at start; a flags byte without IOINFO_OPEN marks the descriptor as not tracked.
constinit ioinfo records[crt_max_descriptors] = {};

// Built at compile time: block i points at record i*32, so the 2048 records give 64 blocks and
// block 3 starts at record 96.
constexpr std::array<ioinfo*, crt_max_descriptors / IOINFO_ARRAY_ELTS> make_blocks() {
    std::array<ioinfo*, crt_max_descriptors / IOINFO_ARRAY_ELTS> blocks{};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = &records[i * IOINFO_ARRAY_ELTS];
    }
    return blocks;
}

// constinit fills the block table before any dynamic initializer could call pioinfo.
constinit const std::array<ioinfo*, crt_max_descriptors / IOINFO_ARRAY_ELTS> blocks = make_blocks();

bool in_range(int fd) {
    return fd >= 0 && fd < crt_max_descriptors;
}

// Only success matters here; the returned descriptor flags are ignored.
bool system_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Reads a descriptor's live state as record bits: open always, append from the status flags,
// no-inherit from close-on-exec, and pipe for a FIFO. A query that fails just leaves its bit
// clear.
std::uint8_t system_state_bits(int fd) {
    std::uint8_t bits = IOINFO_OPEN;
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1 && (status & O_APPEND)) {
        bits |= IOINFO_APPEND;
    }
    const int descriptor_flags = ::fcntl(fd, F_GETFD);
    if (descriptor_flags != -1 && (descriptor_flags & FD_CLOEXEC)) {
        bits |= IOINFO_NOINHERIT;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
        bits |= IOINFO_PIPE;
    }
    return bits;
}

// The record of an open descriptor, or null with EBADF. A record whose descriptor was closed
// behind the runtime's back (fclose) is cleared; an open descriptor without one is adopted.
ioinfo* open_record(int fd) {
    if (!in_range(fd)) {
        errno = EBADF;
        return nullptr;
    }
    ioinfo& record = records[fd];
    // Checked before the record bits, so a descriptor closed by another path leaves no record that
    // still claims it; clearing also drops the handle slot.
    if (!system_open(fd)) {
        record = ioinfo{};
        errno = EBADF;
        return nullptr;
    }
    // An untracked open descriptor owns only itself, and its bits come from the system; an
    // inherited fd 1 on a terminal becomes OPEN|TEXT plus what system_state_bits reports.
    if (!(record.osfile & IOINFO_OPEN)) {
        record.osfhnd = fd;
        // The standard streams start in text mode, as the runtime has them.
        record.osfile =
            static_cast<std::uint8_t>(system_state_bits(fd) | (fd <= 2 ? IOINFO_TEXT : 0));
    }
    return &record;
}

// Callers pass an fd already known to be in range; OPEN is always added so the record counts as
// live.
void set_record(int fd, std::int32_t handle, std::uint8_t bits) {
    records[fd].osfhnd = handle;
    records[fd].osfile = static_cast<std::uint8_t>(bits | IOINFO_OPEN);
}

// A descriptor above the runtime's table is given back.
int keep_in_table(int fd) {
    // A -1 from a failed system call passes straight through with its errno, since it is below the
    // limit.
    if (fd >= crt_max_descriptors) {
        ::close(fd);
        errno = EMFILE;
        return -1;
    }
    return fd;
}

// Closes the handle a record owns besides its own descriptor.
void release_owned_handle(int fd) {
    const std::int32_t handle = records[fd].osfhnd;
    // A negative slot or one equal to fd owns nothing extra; errno is saved so callers report
    // their own close, not this one.
    if ((records[fd].osfile & IOINFO_OPEN) && handle >= 0 && handle != fd) {
        const int saved = errno;
        ::close(handle);
        errno = saved;
    }
}

} // namespace

ioinfo* const* pioinfo() {
    return blocks.data();
}

int _open(const char* path, int flags, int mode) {
    int system_flags = 0;
    // Only the two access bits choose the base flag; both set (value 3) falls to default and fails
    // with EINVAL.
    switch (flags & (crt_o_wronly | crt_o_rdwr)) {
    case crt_o_rdonly:
        system_flags = O_RDONLY;
        break;
    case crt_o_wronly:
        system_flags = O_WRONLY;
        break;
    case crt_o_rdwr:
        system_flags = O_RDWR;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    if (flags & crt_o_append) {
        system_flags |= O_APPEND;
    }
    if (flags & crt_o_creat) {
        system_flags |= O_CREAT;
    }
    if (flags & crt_o_trunc) {
        system_flags |= O_TRUNC;
    }
    if (flags & crt_o_excl) {
        system_flags |= O_EXCL;
    }
    if (flags & crt_o_noinherit) {
        system_flags |= O_CLOEXEC;
    }
    // The mode keeps only permission and special bits before reaching open.
    const int fd = keep_in_table(::open(path, system_flags, static_cast<mode_t>(mode & 07777)));
    if (fd == -1) {
        return -1;
    }
    std::uint8_t bits = 0;
    if (flags & crt_o_append) {
        bits |= IOINFO_APPEND;
    }
    if (flags & crt_o_noinherit) {
        bits |= IOINFO_NOINHERIT;
    }
    // Text only when asked for without binary, so crt_o_text|crt_o_binary opens in binary.
    if ((flags & crt_o_text) && !(flags & crt_o_binary)) {
        bits |= IOINFO_TEXT;
    }
    // A freshly opened descriptor is its own handle.
    set_record(fd, fd, bits);
    return fd;
}

int _close(int fd) {
    // A closed or out-of-range fd fails here with EBADF, and a stale record is cleared on the way.
    if (open_record(fd) == nullptr) {
        return -1;
    }
    // Must run before the record is cleared, because it reads the slot and the open bit.
    release_owned_handle(fd);
    records[fd] = ioinfo{};
    // The record is already cleared, so it reads as not open whatever ::close returns.
    return ::close(fd);
}

int _dup(int fd) {
    const ioinfo* record = open_record(fd);
    if (record == nullptr) {
        return -1;
    }
    // F_DUPFD leaves close-on-exec clear on the copy, so the no-inherit bit is dropped to match.
    const std::uint8_t bits = static_cast<std::uint8_t>(record->osfile & ~IOINFO_NOINHERIT);
    // The copy takes the lowest free number from 0.
    const int copy = keep_in_table(::fcntl(fd, F_DUPFD, 0));
    if (copy == -1) {
        return -1;
    }
    set_record(copy, copy, bits);
    return copy;
}

int _dup2(int fd, int target) {
    const ioinfo* record = open_record(fd);
    if (record == nullptr) {
        return -1;
    }
    if (!in_range(target)) {
        errno = EBADF;
        return -1;
    }
    // Same descriptor: succeeds with no change, but only after both numbers are checked.
    if (fd == target) {
        return 0;
    }
    const std::uint8_t bits = static_cast<std::uint8_t>(record->osfile & ~IOINFO_NOINHERIT);
    // This lookup also adopts or clears the target's record; only its extra handle is released
    // here, since ::dup2 closes the target descriptor itself.
    if (open_record(target) != nullptr) {
        release_owned_handle(target);
    }
    // dup2 clears close-on-exec on the target, which agrees with the bits lacking NOINHERIT.
    if (::dup2(fd, target) == -1) {
        return -1;
    }
    set_record(target, target, bits);
    return 0;
}

std::FILE* _fdopen(int fd, const char* mode) {
    ioinfo* record = open_record(fd);
    if (record == nullptr) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, mode);
    // fclose will close only the descriptor: let it stand for the handle it owned, which
    // refers to the same open file.
    if (stream != nullptr && record->osfhnd >= 0 && record->osfhnd != fd) {
        const int saved = errno;
        ::close(record->osfhnd);
        errno = saved;
        // From here the record owns only its descriptor, so a later _close closes nothing extra.
        record->osfhnd = fd;
    }
    return stream;
}

int _setmode(int fd, int mode) {
    ioinfo* record = open_record(fd);
    if (record == nullptr) {
        return -1;
    }
    // Any other value, including text and binary together, is refused and nothing changes.
    if (mode != crt_o_text && mode != crt_o_binary) {
        errno = EINVAL;
        return -1;
    }
    // Read before the change; an adopted fd 0 reports crt_o_text.
    const int previous = (record->osfile & IOINFO_TEXT) ? crt_o_text : crt_o_binary;
    if (mode == crt_o_text) {
        record->osfile = static_cast<std::uint8_t>(record->osfile | IOINFO_TEXT);
    } else {
        record->osfile = static_cast<std::uint8_t>(record->osfile & ~IOINFO_TEXT);
    }
    return previous;
}

HANDLE _get_osfhandle(int fd) {
    const ioinfo* record = open_record(fd);
    // A negative slot counts as no handle; otherwise the slot is returned, which may be fd itself.
    if (record == nullptr || record->osfhnd < 0) {
        errno = EBADF;
        return INVALID_HANDLE_VALUE;
    }
    return record->osfhnd;
}

int _open_osfhandle(HANDLE handle, int flags) {
    // The range is checked before narrowing to int, and the handle must be open in this process.
    if (handle < 0 || handle > INT32_MAX || !system_open(static_cast<int>(handle))) {
        errno = EBADF;
        return -1;
    }
    const int source = static_cast<int>(handle);
    const bool noinherit = flags & crt_o_noinherit;
    // The new descriptor shares the handle's open file; F_DUPFD_CLOEXEC sets no-inherit in the
    // same call.
    const int fd = keep_in_table(::fcntl(source, noinherit ? F_DUPFD_CLOEXEC : F_DUPFD, 0));
    if (fd == -1) {
        return -1;
    }
    // Only the pipe bit comes from the system; append, text and no-inherit come from flags.
    std::uint8_t bits = static_cast<std::uint8_t>(system_state_bits(fd) & IOINFO_PIPE);
    if (flags & crt_o_append) {
        bits |= IOINFO_APPEND;
        // O_APPEND is set on the shared open file, so writes through the handle append too.
        const int status = ::fcntl(fd, F_GETFL);
        if (status != -1) {
            ::fcntl(fd, F_SETFL, status | O_APPEND);
        }
    }
    if (noinherit) {
        bits |= IOINFO_NOINHERIT;
    }
    if (flags & crt_o_text) {
        bits |= IOINFO_TEXT;
    }
    // The handle goes in the slot, so _close later closes both it and the descriptor.
    set_record(fd, static_cast<std::int32_t>(handle), bits);
    return fd;
}

int _apply_record_flags(int fd) {
    const ioinfo* record = open_record(fd);
    if (record == nullptr) {
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    const int descriptor_flags = ::fcntl(fd, F_GETFD);
    if (status == -1 || descriptor_flags == -1) {
        return -1;
    }
    // The record decides: each bit both sets and clears its system flag.
    const int new_status =
        (record->osfile & IOINFO_APPEND) ? status | O_APPEND : status & ~O_APPEND;
    const int new_flags = (record->osfile & IOINFO_NOINHERIT) ? descriptor_flags | FD_CLOEXEC
                                                              : descriptor_flags & ~FD_CLOEXEC;
    // When F_SETFL succeeds and F_SETFD then fails, the status change stays in place.
    if (::fcntl(fd, F_SETFL, new_status) == -1 || ::fcntl(fd, F_SETFD, new_flags) == -1) {
        return -1;
    }
    return 0;
}

} // namespace kest::platform
