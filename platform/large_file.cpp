/*
 * Maps 64-bit stream and descriptor positions onto the system's off_t calls, with each failure
 * returning -1 and errno from the call.
 */
#include "platform/large_file.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace kest::platform {

int fseeko64(std::FILE* stream, std::int64_t offset, int whence) {
    if (stream == nullptr) {
        errno = EBADF;
        return -1;
    }
    return ::fseeko(stream, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

std::int64_t ftello64(std::FILE* stream) {
    if (stream == nullptr) {
        errno = EBADF;
        return -1;
    }
    return static_cast<std::int64_t>(::ftello(stream));
}

int ftruncate64(int descriptor, std::int64_t length) {
    int result;
    // Retried while a signal interrupts it, so EINTR never reaches the caller.
    do {
        result = ::ftruncate(descriptor, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : -1;
}

} // namespace kest::platform
