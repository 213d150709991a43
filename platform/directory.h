#pragma once
// Changing the working directory.

namespace kest::platform {

// 0 on success, -1 with errno set otherwise.
int _chdir(const char* path);

} // namespace kest::platform
