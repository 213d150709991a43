#include "app/commands/commands.h"

#include <stdexcept>

// Talks to the video service, which this build does not reach yet.
void run_upload(const upload_arguments& /*args*/) {
    throw std::runtime_error("Uploading a video needs the video service client, which is not built in yet.");
}
