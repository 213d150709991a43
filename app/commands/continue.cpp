#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_continue(const kest::string& /*program_path*/, const kest::string& /*continuation_id*/) {
    throw std::runtime_error("Resuming an upload needs the video service client, which is not built in yet.");
}
