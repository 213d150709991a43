#pragma once
// Terminal tests on C runtime streams and descriptors.
#include <cstdio>

namespace kest::platform {

// Nonzero when the descriptor is a terminal.
int _isatty(int descriptor);

// The descriptor of a stream, -1 for a null stream.
int _fileno(std::FILE* stream);

} // namespace kest::platform
