/*
 * Emulates handles with system descriptors of this process alone. Duplicates and pipe ends go to
 * 2048 or above where the limit allows, away from the runtime's descriptor numbers. A failing call
 * stores a handle error code in a thread-local slot, translated from errno by fail, and
 * GetLastError reads it back.
 */
#include "platform/handles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kest::platform {
namespace {

// -1 as pseudo handle; valid rejects negatives, so it never passes as a descriptor.
constexpr HANDLE current_process = -1;
constexpr int first_handle_number = 2048;

thread_local DWORD last_error = 0;

// Any errno not listed becomes access denied.
DWORD error_from_errno(int error) {
    switch (error) {
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

BOOL fail() {
    last_error = error_from_errno(errno);
    return 0;
}

bool valid(HANDLE handle) {
    return handle >= 0 && handle <= INT32_MAX && ::fcntl(static_cast<int>(handle), F_GETFD) != -1;
}

} // namespace

// Close-on-exec is carried to the new number. If F_GETFD or the move fails, the descriptor stays
// where it is, and errno is restored either way.
int park_handle(int descriptor) {
    const int saved = errno;
    const int cloexec = ::fcntl(descriptor, F_GETFD);
    const int moved = ::fcntl(descriptor, (cloexec & FD_CLOEXEC) ? F_DUPFD_CLOEXEC : F_DUPFD,
                              first_handle_number);
    errno = saved;
    if (cloexec == -1 || moved == -1) {
        return descriptor;
    }
    ::close(descriptor);
    return moved;
}

HANDLE GetCurrentProcess() {
    return current_process;
}

BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD /*access*/, BOOL inherit, DWORD options) {
    if (source_process != current_process || target_process != current_process ||
        target == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (!valid(source)) {
        last_error = ERROR_INVALID_HANDLE;
        return 0;
    }
    const int from = static_cast<int>(source);
    // inherit picks a plain duplicate or a close-on-exec one; F_DUPFD fails with EINVAL when 2048
    // is beyond the descriptor limit, so it is retried from 0.
    int copy = ::fcntl(from, inherit ? F_DUPFD : F_DUPFD_CLOEXEC, first_handle_number);
    if (copy == -1 && errno == EINVAL) {
        copy = ::fcntl(from, inherit ? F_DUPFD : F_DUPFD_CLOEXEC, 0);
    }
    if (copy == -1) {
        return fail();
    }
    // The source is closed only after the copy exists.
    if (options & DUPLICATE_CLOSE_SOURCE) {
        ::close(from);
    }
    *target = copy;
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    // Range is checked before narrowing to int.
    if (handle < 0 || handle > INT32_MAX) {
        last_error = ERROR_INVALID_HANDLE;
        return 0;
    }
    // Closed once: after EINTR Linux has released the descriptor already.
    if (::close(static_cast<int>(handle)) == -1 && errno != EINTR) {
        return fail();
    }
    return 1;
}

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
    if (!valid(handle)) {
        last_error = ERROR_INVALID_HANDLE;
        return 0;
    }
    // Only the inherit bit acts; other mask bits succeed with no effect. Inherit clears
    // close-on-exec, and its absence sets it.
    if (mask & HANDLE_FLAG_INHERIT) {
        const int fd = static_cast<int>(handle);
        const int current = ::fcntl(fd, F_GETFD);
        const int wanted =
            (flags & HANDLE_FLAG_INHERIT) ? current & ~FD_CLOEXEC : current | FD_CLOEXEC;
        if (current == -1 || ::fcntl(fd, F_SETFD, wanted) == -1) {
            return fail();
        }
    }
    return 1;
}

BOOL CreatePipe(HANDLE* read, HANDLE* write, SECURITY_ATTRIBUTES* attributes, DWORD /*size*/) {
    if (read == nullptr || write == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        errno = EINVAL;
        return 0;
    }
    // With no attributes both ends are no-inherit.
    const bool inherit = attributes != nullptr && attributes->bInheritHandle;
    int ends[2];
    // pipe2 sets close-on-exec on both ends in the same call.
    if (::pipe2(ends, inherit ? 0 : O_CLOEXEC) == -1) {
        return fail();
    }
    *read = park_handle(ends[0]);
    *write = park_handle(ends[1]);
    return 1;
}

DWORD GetLastError() {
    return last_error;
}

void SetLastError(DWORD error) {
    last_error = error;
}

} // namespace kest::platform
