#pragma once
// File status with 64-bit sizes and times.
#include <cstdint>

namespace kest::platform {

struct _stat64 {
    std::int64_t st_size = 0;  // bytes
    std::uint32_t st_mode = 0; // file type and permission bits as the system gives them
};

// 0 on success, -1 with errno set otherwise.
int _fstat64(int descriptor, struct _stat64* status);

} // namespace kest::platform
