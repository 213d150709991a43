/*
 * Forwards directory changes to the system chdir, keeping its result and errno.
 */
#include "platform/directory.h"

#include <unistd.h>

namespace kest::platform {

int _chdir(const char* path) {
    return ::chdir(path);
}

} // namespace kest::platform
