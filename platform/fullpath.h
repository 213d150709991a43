#pragma once
// Absolute path of a file name, worked out from the text alone.
#include <cstddef>

namespace kest::platform {

// Joins a relative path to the working directory and folds "." and ".." lexically; the file
// need not exist. With a null buffer the result is malloc'ed and the caller frees it. Returns
// null when the working directory is unknown or the result does not fit in size bytes.
char* _fullpath(char* buffer, const char* path, std::size_t size);

} // namespace kest::platform
