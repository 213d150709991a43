#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_caption(const kest::string& /*program_path*/, const kest::string& /*video*/,
                 const kest::string& /*title*/, const kest::string& /*captions*/,
                 const kest::string& /*language*/) {
    throw std::runtime_error(
        "Uploading captions needs the video service client, which is not built in yet.");
}
