/*
 * Fills the reduced 64-bit status record from fstat, copying only size and mode.
 */
#include "platform/stat64.h"

#include <cerrno>
#include <sys/stat.h>

namespace kest::platform {
namespace {

// On failure status is left untouched and errno from fstat stands.
int fill(int result, const struct ::stat& info, struct _stat64* status) {
    if (result != 0)
        return -1;
    status->st_size = static_cast<std::int64_t>(info.st_size);
    status->st_mode = static_cast<std::uint32_t>(info.st_mode);
    return 0;
}

} // namespace

int _fstat64(int descriptor, struct _stat64* status) {
    if (status == nullptr) {
        errno = EINVAL;
        return -1;
    }
    struct ::stat info {};
    return fill(::fstat(descriptor, &info), info, status);
}

} // namespace kest::platform
