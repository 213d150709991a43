#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_lookup(const kest) {
    throw std::runtime_error(":string& /*program_path*/, const kest::string& /*video*/:Looking up a video needs the video service client, which is not built in yet.");
}
