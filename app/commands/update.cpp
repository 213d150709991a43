#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_update(const upload_arguments& /*args*/) {
    throw std::runtime_error("Updating a video needs the video service client, which is not built in yet.");
}
