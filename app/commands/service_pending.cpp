// Stand-ins for the commands that talk to the video service, for builds without the HTTP
// client and JSON layers.
#include "app/commands/commands.h"

#include <stdexcept>

namespace {

[[noreturn]] void pending(const char* what) {
    throw std::runtime_error(
        kest::string::concat(what, " needs the video service client, which is not built in yet."));
}

} // namespace

void run_upload(const upload_arguments&) {
    pending("Uploading a video");
}
void run_update(const upload_arguments&) {
    pending("Updating a video");
}
void run_continue(const kest::string&, const kest::string&) {
    pending("Resuming an upload");
}
void run_caption(const kest::string&, const kest::string&, const kest::string&, const kest::string&,
                 const kest::string&) {
    pending("Uploading captions");
}
void run_delete(const kest::string&, const kest::string&) {
    pending("Deleting a video");
}
void run_lookup(const kest::string&, const kest::string&) {
    pending("Looking up a video");
}
