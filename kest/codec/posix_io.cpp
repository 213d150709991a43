/*
 * Emulates POSIX descriptor calls on top of the C runtime's descriptor table on Windows, reading
 * and changing the flag byte of each descriptor's runtime record directly. The record stride is
 * measured once by fd_layer_probe during static initialisation and kept in record_size.
 * fd_control, fd_dup_handle and fd_pipe fail with EINVAL when that stride is 0. Handles become
 * descriptors through fd_from_handle_min, which fd_dup_handle and fd_pipe build on. The public
 * calls other than fd_from_handle_min put back the errno the caller had on entry when they
 * succeed, and leave the cause in errno when they fail.
 */
#include "kest/codec/posix_io.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace kest {
namespace {

namespace pf = platform;

constexpr int max_wraps = pf::crt_max_descriptors;
constexpr std::size_t flags_offset = offsetof(pf::ioinfo, osfile);

// Stride between the runtime's records. The probe replaces it with the measured stride, or with 0
// when nothing matched, and searches only strides above this starting value of 8.
unsigned record_size = 8;

// The record of fd addressed with the measured record size, as the runtime lays them out.
unsigned char* record_bytes(int fd) {
    // The block is picked by fd / IOINFO_ARRAY_ELTS and the record by the remainder times the
    // stride; e.g. were IOINFO_ARRAY_ELTS 64 and the stride 48, fd 70 would be 288 bytes into
    // block 1.
    auto* block = reinterpret_cast<unsigned char*>(pf::pioinfo()[fd / pf::IOINFO_ARRAY_ELTS]);
    return block + static_cast<std::size_t>(fd % pf::IOINFO_ARRAY_ELTS) * record_size;
}

std::uint8_t& record_flags(int fd) {
    return record_bytes(fd)[flags_offset];
}

// Writes -1 over the record's first four bytes. fd_from_handle_min does this before fd_close on
// each descriptor it does not keep, so that close does not reach the handle the kept descriptor
// shares.
void detach_handle(int fd) {
    const std::int32_t none = -1;
    std::memcpy(record_bytes(fd), &none, sizeof none);
}

// Restores the caller's errno when the result says success.
int keep_errno_on_success(int saved, int result) {
    if (result != -1) {
        errno = saved;
    }
    return result;
}

int errno_from_windows(pf::DWORD error) {
    switch (error) {
    case pf::ERROR_INVALID_FUNCTION:
    case pf::ERROR_INVALID_ACCESS:
    case pf::ERROR_INVALID_PARAMETER:
        return EINVAL;
    case pf::ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case pf::ERROR_INVALID_HANDLE:
    case pf::ERROR_INVALID_TARGET_HANDLE:
    case pf::ERROR_DIRECT_ACCESS_HANDLE:
        return EBADF;
    default:
        return EACCES;
    }
}

bool has(const char* text, char c) {
    return std::strchr(text, c) != nullptr;
}

// Setting marks the bit and has the runtime apply it, taking the bit back if that fails. Clearing
// replaces fd with an inheritable duplicate via _dup and _dup2, then closes the temporary while
// keeping _dup2's errno.
int set_no_inherit(int fd, bool wanted) {
    std::uint8_t& flags = record_flags(fd);
    if (static_cast<bool>(flags & pf::IOINFO_NOINHERIT) == wanted) {
        return -1; // already so; errno untouched
    }
    if (wanted) {
        // Here inheritance belongs to the descriptor itself; no handle swap is needed.
        flags = static_cast<std::uint8_t>(flags | pf::IOINFO_NOINHERIT);
        if (pf::_apply_record_flags(fd) == -1) {
            flags = static_cast<std::uint8_t>(flags & ~pf::IOINFO_NOINHERIT);
            return -1;
        }
        return 0;
    }
    // An inheritable duplicate put in the descriptor's place clears the bit.
    const int temporary = pf::_dup(fd);
    if (temporary == -1) {
        return -1;
    }
    const int result = pf::_dup2(temporary, fd);
    const int dup2_errno = errno;
    fd_close(temporary);
    errno = dup2_errno;
    return result;
}

} // namespace

int fd_dup(int fd) noexcept {
    const int saved = errno;
    return keep_errno_on_success(saved, pf::_dup(fd));
}

// Retries while _dup2 is interrupted, so EINTR never reaches the caller; any other failure ends
// the loop.
int fd_dup2(int fd, int target) noexcept {
    const int saved = errno;
    int result;
    do {
        result = pf::_dup2(fd, target);
    } while (result == -1 && errno == EINTR);
    return keep_errno_on_success(saved, result);
}

// Routed through fd_control with argument 0 as the minimum, so the copy takes the lowest free
// number, keeps the text and append bits, and fails with EINVAL if the probe found no stride.
int fd_dup_noinherit(int fd) noexcept {
    return fd_control(fd, FD_CONTROL_DUP_NOINHERIT, 0);
}

int fd_open(const char* path, int flags, std::uint16_t mode) noexcept {
    const int saved = errno;
    const int permissions = (flags & OPEN_CREAT) ? mode : 0;
    int fd;
    do {
        fd = pf::_open(path, flags, permissions);
    } while (fd == -1 && errno == EINTR);
    return keep_errno_on_success(saved, fd);
}

int fd_close(int fd) noexcept {
    const int saved = errno;
    // One call only: a retry could close a descriptor another thread has just been given.
    if (pf::_close(fd) == -1 && errno != EINTR) {
        return -1;
    }
    errno = saved;
    return 0;
}

int fd_open_null(int flags) noexcept {
    return fd_open("/dev/null", flags & ~OPEN_CREAT, 0);
}

std::FILE* file_open(const char* path, const char* mode) noexcept {
    const int saved = errno;
    // The first character must be one of r, w, a, c, and none of them may appear again; e.g. "rb+"
    // passes and "rw" is EINVAL, while characters after the first other than +, x and b are
    // ignored.
    if (mode == nullptr || mode[0] == '\0' || !has("rwac", mode[0]) ||
        std::strpbrk(mode + 1, "rwac") != nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const bool plus = has(mode, '+');
    const bool binary = has(mode, 'b');
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        flags = OPEN_RDONLY;
        break;
    case 'w':
        flags = OPEN_WRONLY | OPEN_CREAT | OPEN_TRUNC;
        break;
    case 'a':
        flags = OPEN_WRONLY | OPEN_CREAT | OPEN_APPEND;
        break;
    default:
        flags = OPEN_WRONLY | OPEN_CREAT;
        break;
    }
    // With + only the access mode becomes read-write and the creation, truncation and append bits
    // stay, so "a+" gives OPEN_RDWR | OPEN_CREAT | OPEN_APPEND.
    if (plus) {
        flags = (flags & ~(OPEN_RDONLY | OPEN_WRONLY)) | OPEN_RDWR;
    }
    if (has(mode, 'x')) {
        flags |= OPEN_EXCL;
    }
    if (binary) {
        flags |= OPEN_BINARY;
    }
    const int fd = fd_open(path, flags, 0666);
    if (fd == -1) {
        return nullptr;
    }
    // The stream mode only mirrors what the descriptor already has. Every writable mode without +
    // maps to "w", and fdopen does not truncate an open descriptor, so 'a' and 'c' keep the
    // behaviour their open flags gave.
    const char* stream_mode;
    if (plus) {
        stream_mode = binary ? "r+b" : "r+";
    } else if (mode[0] == 'r') {
        stream_mode = binary ? "rb" : "r";
    } else {
        stream_mode = binary ? "wb" : "w";
    }
    std::FILE* stream = pf::_fdopen(fd, stream_mode);
    if (stream == nullptr) {
        const int fdopen_errno = errno;
        pf::_close(fd);
        errno = fdopen_errno;
        return nullptr;
    }
    errno = saved;
    return stream;
}

// Validates, in this order, the probed stride, that fd has a handle and that the command is 0 to
// 5, then works on fd's flag byte. The two dup commands copy the handle into a descriptor numbered
// at least argument, keeping the text and append bits.
int fd_control(int fd, int command, int argument) noexcept {
    const int saved = errno;
    if (record_size == 0) {
        errno = EINVAL;
        return -1;
    }
    const pf::HANDLE handle = pf::_get_osfhandle(fd);
    if (handle == pf::INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (command < 0 || command > FD_CONTROL_SET_STATUS_FLAGS) {
        errno = EINVAL;
        return -1;
    }
    std::uint8_t& flags = record_flags(fd);
    switch (command) {
    case FD_CONTROL_DUP:
    case FD_CONTROL_DUP_NOINHERIT: {
        int dup_flags = 0;
        if (flags & pf::IOINFO_TEXT) {
            dup_flags |= OPEN_TEXT;
        }
        if (flags & pf::IOINFO_APPEND) {
            dup_flags |= OPEN_APPEND;
        }
        if (command == FD_CONTROL_DUP_NOINHERIT) {
            dup_flags |= OPEN_NOINHERIT;
        }
        return keep_errno_on_success(saved, fd_dup_handle(handle, argument, dup_flags));
    }
    case FD_CONTROL_GET_FD_FLAGS:
        errno = saved;
        return (flags & pf::IOINFO_NOINHERIT) ? OPEN_NOINHERIT : 0;
    case FD_CONTROL_SET_FD_FLAGS:
        return keep_errno_on_success(saved, set_no_inherit(fd, argument & OPEN_NOINHERIT));
    case FD_CONTROL_GET_STATUS_FLAGS: {
        // Status is rebuilt from three bits: open gives OPEN_RDWR, append gives OPEN_APPEND, and
        // text gives OPEN_TEXT, otherwise OPEN_BINARY.
        int result = (flags & pf::IOINFO_OPEN) ? OPEN_RDWR : 0;
        if (flags & pf::IOINFO_APPEND) {
            result |= OPEN_APPEND;
        }
        result |= (flags & pf::IOINFO_TEXT) ? OPEN_TEXT : OPEN_BINARY;
        errno = saved;
        return result;
    }
    default: {
        // Only the append bit is changed. An argument asking for text and binary at once is
        // refused first, and the old byte is put back if the runtime cannot apply the new one.
        if ((argument & OPEN_TEXT) && (argument & OPEN_BINARY)) {
            errno = EINVAL;
            return -1;
        }
        const std::uint8_t before = flags;
        flags = (argument & OPEN_APPEND) ? static_cast<std::uint8_t>(flags | pf::IOINFO_APPEND)
                                         : static_cast<std::uint8_t>(flags & ~pf::IOINFO_APPEND);
        if (pf::_apply_record_flags(fd) == -1) {
            flags = before;
            return -1;
        }
        errno = saved;
        return 0;
    }
    }
}

// Wraps the same handle again and again, at most max_wraps times, until a descriptor numbered at
// least minimum comes back; e.g. with 0 and 2 taken and minimum 2, it gets 1, then 3, keeps 3 and
// releases 1. Hitting the cap below minimum fails with EMFILE, and a failed wrap fails with the
// runtime's errno.
int fd_from_handle_min(platform::HANDLE handle, int flags, int minimum) noexcept {
    int obtained[max_wraps];
    int count = 0;
    int fd = pf::_open_osfhandle(handle, flags);
    obtained[count++] = fd;
    while (fd != -1 && fd < minimum && count < max_wraps) {
        fd = pf::_open_osfhandle(handle, flags);
        obtained[count++] = fd;
    }
    const bool found = fd != -1 && fd >= minimum;
    const int saved = errno;
    // The earlier descriptors share the handle: detach them so closing leaves it open.
    for (int i = count - (found ? 2 : 1); i >= 0; --i) {
        if (obtained[i] != -1) {
            detach_handle(obtained[i]);
            fd_close(obtained[i]);
        }
    }
    if (!found) {
        if (fd != -1) {
            errno = EMFILE; // every descriptor up to the limit was below the minimum
        } else {
            errno = saved;
        }
        return -1;
    }
    errno = saved;
    return fd;
}

int fd_dup_handle(platform::HANDLE handle, int minimum, int flags) noexcept {
    const int saved = errno;
    pf::HANDLE duplicate = pf::INVALID_HANDLE_VALUE;
    if (!pf::DuplicateHandle(pf::GetCurrentProcess(), handle, pf::GetCurrentProcess(), &duplicate,
                             0, !(flags & OPEN_NOINHERIT), pf::DUPLICATE_SAME_ACCESS)) {
        errno = errno_from_windows(pf::GetLastError());
        return -1;
    }
    if (record_size == 0) {
        pf::CloseHandle(duplicate);
        errno = EINVAL;
        return -1;
    }
    const int fd = fd_from_handle_min(duplicate, flags, minimum);
    if (fd == -1) {
        const int error = errno;
        pf::CloseHandle(duplicate); // no descriptor owns it
        errno = error;
        return -1;
    }
    errno = saved;
    return fd;
}

// Each end gets a descriptor numbered at least minimum. Ends are text unless OPEN_BINARY is given,
// and the handles' inheritance comes from the pipe's security attributes.
int fd_pipe(int* fds, std::uint64_t flags, int minimum) noexcept {
    const int saved = errno;
    constexpr std::uint64_t allowed = OPEN_NOINHERIT | OPEN_TEXT | OPEN_BINARY;
    if (fds == nullptr || (flags & ~allowed) != 0 ||
        ((flags & OPEN_TEXT) && (flags & OPEN_BINARY)) || minimum < 0) {
        errno = EINVAL;
        return -1;
    }
    fds[0] = fds[1] = -1;
    pf::SECURITY_ATTRIBUTES attributes{sizeof(pf::SECURITY_ATTRIBUTES), nullptr,
                                       !(flags & OPEN_NOINHERIT)};
    pf::HANDLE ends[2];
    if (!pf::CreatePipe(&ends[0], &ends[1], &attributes, 0)) {
        return -1; // errno says why (EMFILE, ENFILE)
    }
    int fd_flags = static_cast<int>(flags & OPEN_NOINHERIT);
    if (!(flags & OPEN_BINARY)) {
        fd_flags |= OPEN_TEXT;
    }
    if (record_size == 0) {
        errno = EINVAL;
    } else if ((fds[0] = fd_from_handle_min(ends[0], fd_flags, minimum)) >= minimum &&
               (fds[1] = fd_from_handle_min(ends[1], fd_flags | OPEN_WRONLY, minimum)) >= minimum) {
        errno = saved;
        return 0;
    }
    const int error = errno;
    // An end with a descriptor is released by closing it, which takes its handle along; an end
    // without one still owns its raw handle.
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) {
            fd_close(fds[i]);
            fds[i] = -1;
        } else {
            pf::CloseHandle(ends[i]);
        }
    }
    errno = error;
    return -1;
}

// Finds the stride by switching descriptor 1 between text and binary. For each candidate s from
// record_size + 1 up to 1023, it looks for the byte at s + flags_offset whose text bit follows the
// switch; that byte is record 1's flag byte, so s is the stride. Descriptor 1's previous mode is
// put back, and if _setmode fails or nothing matches, record_size becomes 0.
void fd_layer_probe() noexcept {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const int saved = errno;
    const int previous = pf::_setmode(1, OPEN_TEXT);
    const auto* block = reinterpret_cast<const unsigned char*>(pf::pioinfo()[0]);
    unsigned found = 0;
    if (previous != -1) {
        for (unsigned s = record_size + 1; s <= 1023; ++s) {
            if (!(block[s + flags_offset] & pf::IOINFO_TEXT)) {
                continue;
            }
            pf::_setmode(1, OPEN_BINARY);
            const bool cleared = !(block[s + flags_offset] & pf::IOINFO_TEXT);
            pf::_setmode(1, OPEN_TEXT);
            if (cleared) {
                found = s;
                break;
            }
        }
        pf::_setmode(1, previous);
    }
    record_size = found;
    errno = saved;
}

unsigned fd_record_size() noexcept {
    return record_size;
}

namespace {
// The probe runs during static initialisation, before main.
const bool probed = (fd_layer_probe(), true);
} // namespace

} // namespace kest
