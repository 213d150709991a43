/*
 * Wraps isatty and fileno, folding the answer to 1 or 0 and guarding null streams.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace kest::platform {

int _isatty(int descriptor) {
    return ::isatty(descriptor) == 1 ? 1 : 0;
}

int _fileno(std::FILE* stream) {
    return stream == nullptr ? -1 : ::fileno(stream);
}

} // namespace kest::platform
