#pragma once
// 64-bit positions on C runtime streams and descriptors.
#include <cstdint>
#include <cstdio>

namespace kest::platform {

// Moves the stream to offset from whence (SEEK_SET, SEEK_CUR, SEEK_END);
// 0 on success, -1 with errno set otherwise.
int fseeko64(std::FILE* stream, std::int64_t offset, int whence);

// The stream's position, -1 with errno set on failure.
std::int64_t ftello64(std::FILE* stream);

// Cuts or extends the descriptor's file to length; 0 on success, -1 with errno.
int ftruncate64(int descriptor, std::int64_t length);

} // namespace kest::platform
