#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_delete(const kest::string& /*program_path*/, const kest::string& /*video*/) {
    throw std::runtime_error("Deleting a video needs the video service client, which is not built in yet.");
}
