// Resumable uploads: open a session, ask the service what it holds, send the rest.
#include "app/loopback_address.h"
#include "app/metadata_rules.h"
#include "app/resume_offset.h"
#include "app/youtube_api.h"
#include "app/youtube_exception.h"
#include "kest/json/json_parser.h"
#include "kest/json/json_value.h"
#include "kest/json/json_writer.h"
#include "kest/net/http/exception.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace {

// Content type of the JSON bodies that open upload sessions.
constexpr const char* json_content_type = "application/json; charset=utf-8";
constexpr const char* octet_stream = "application/octet-stream";

// The session is opened with placeholder metadata; the metadata update sends the real one.
constexpr const char video_session_body[] =
    "\n{\n  \"snippet\":\n  {\n    \"title\": \"Todo\",\n    \"description\": \"Todo\"\n  },\n"
    "  \"status\":\n  {\n    \"privacyStatus\": \"private\",\n    \"embeddable\": false,\n"
    "    \"license\": \"youtube\"\n  }\n}\n";
// Pins the body at 176 characters, not counting the terminating null, so any edit to the text
// fails the build until this count is updated.
static_assert(sizeof video_session_body - 1 == 176);

// Returns a pointer into object for a string member, and null for a member that is absent or of
// another type.
const kest::string* string_member(const kest::json_value& object, const char* key) {
    const kest::json_value* member = object.find(key);
    return member != nullptr && member->is_string() ? &member->as_string() : nullptr;
}

} // namespace

// Holds the failure kind and texts that make upload_loop's errors name either a video or a caption
// upload. refused is placed before the status and reply of a rejected request.
struct youtube_api::upload_kind {
    int failure;
    const char* refused;    // prefix of a refused status
    const char* unreadable; // the reply is no JSON object
    const char* missing_id; // the reply has no string "id"
};

namespace {

const char* const video_upload_failed = "Video Upload failed, ";

} // namespace

// Throws with the errno text when stat fails. Video uploads call this again on every round of
// upload_loop, so a file that changes size is announced with its current size.
std::uint64_t file_size(const kest::string& file_name) {
    struct stat info {};
    if (::stat(file_name.c_str(), &info) != 0)
        throw std::runtime_error(kest::string::concat("Could not access file \"", file_name,
                                                      "\":", std::strerror(errno)));
    return static_cast<std::uint64_t>(info.st_size);
}

// A pause hook in the environment replaces the real sleep.
void youtube_api::pause(unsigned seconds) const {
    if (environment_.pause)
        environment_.pause(seconds);
    else
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// Opens a resumable video session. The POST announces the file's byte count and type and carries
// placeholder metadata, and the session URL comes back in the Location header.
kest::string youtube_api::create_upload(const kest::string& file_name) {
    const std::uint64_t size = file_size(file_name);
    const char* content_type = mime_type_for(file_name);
    const kest::string target =
        url("/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status");
    // Copies the shared headers on every call, so the retry picks up the Authorization entry that
    // a new login has just set.
    const auto send = [&] {
        kest::net::http::headers request = headers;
        request.set("Content-Type", json_content_type);
        request.set("X-Upload-Content-Length", kest::string::concat(size));
        request.set("X-Upload-Content-Type", content_type);
        return http.post(target, kest::string(video_session_body), request);
    };
    kest::string reply = send();
    // Retries at most once, and only when reauthentication actually logged in again.
    if (reauthenticate_if_needed())
        reply = send();
    const int status = http.response_code();
    if (status != 200)
        throw youtube_exception(youtube_failure::video_create, status,
                                kest::string::concat("Video Create failed, ", status, ": ", reply));
    // A row whose session can never be continued must not be stored.
    if (!http.response_headers().has("Location"))
        throw youtube_exception(
            youtube_failure::video_create,
            "Video Create failed: the reply holds no session URL (\"Location\").");
    const kest::string location = http.response_headers().get("Location");
    // A non-https Location is refused, because the later PUTs into it carry the Authorization
    // header.
    if (!is_secure_or_loopback_url(location))
        throw youtube_exception(youtube_failure::video_create,
                                "Video Create failed: the session URL is not an https URL.");
    return location;
}

kest::string youtube_api::upload(const kest::string& file_name, const kest::string& session_url,
                                 const progress_callback& progress) {
    // Built once because it is static. Video uploads pass no fixed size, so upload_loop re-reads
    // the file size before each status query.
    static const upload_kind video{
        youtube_failure::video_upload, video_upload_failed,
        "Video Upload failed: Could not process video response information",
        "Video Upload failed: Video ID not found."};
    return upload_loop(video, file_name, session_url, std::nullopt, mime_type_for(file_name),
                       progress);
}

void youtube_api::upload_caption(const kest::string& video_id, const kest::string& name,
                                 const kest::string& file_name, const kest::string& language,
                                 const progress_callback& progress) {
    static const upload_kind caption{
        youtube_failure::caption_upload, "Caption Upload failed, ",
        "Caption Upload failed: Could not process caption response information",
        "Caption Upload failed: Caption ID not found."};
    // The size is checked before any request. Exactly 104857600 bytes is still accepted; one byte
    // more is refused with kind caption_create.
    const std::uint64_t size = file_size(file_name);
    if (size > caption_size_limit)
        throw youtube_exception(youtube_failure::caption_create,
                                "Captions cannot be larger than one hundred megabytes.");
    // The session body is {"snippet":{"videoId","language","name"}} built through the JSON writer,
    // so the argument values are escaped.
    kest::json_object snippet;
    snippet.emplace("videoId", kest::json_value::make_string(video_id));
    snippet.emplace("language", kest::json_value::make_string(language));
    snippet.emplace("name", kest::json_value::make_string(name));
    kest::json_object resource;
    resource.emplace("snippet", kest::json_value::make_object(std::move(snippet)));
    const kest::string body = kest::json_object_to_string(resource);

    const kest::string target =
        url("/upload/youtube/v3/captions?uploadType=resumable&part=snippet");
    const auto send = [&] {
        kest::net::http::headers request = headers;
        request.set("Content-Type", json_content_type);
        request.set("X-Upload-Content-Length", kest::string::concat(size));
        // Caption data is announced, and later sent, as an octet stream whatever the file's real
        // type.
        request.set("X-Upload-Content-Type", octet_stream);
        return http.post(target, body, request);
    };
    kest::string reply = send();
    if (reauthenticate_if_needed())
        reply = send();
    const int status = http.response_code();
    if (status != 200)
        throw youtube_exception(
            youtube_failure::caption_create, status,
            kest::string::concat("Caption Create failed, ", status, ": ", reply));
    if (!http.response_headers().has("Location"))
        throw youtube_exception(
            youtube_failure::caption_create,
            "Caption Create failed: the reply holds no session URL (\"Location\").");
    const kest::string location = http.response_headers().get("Location");
    if (!is_secure_or_loopback_url(location))
        throw youtube_exception(youtube_failure::caption_create,
                                "Caption Create failed: the session URL is not an https URL.");
    // The caption's size is fixed from the check above, and the caption ID that upload_loop
    // returns is dropped.
    upload_loop(caption, file_name, location, size, octet_stream, progress);
}

kest::string youtube_api::upload_loop(const upload_kind& kind, const kest::string& file_name,
                                      const kest::string& session_url,
                                      std::optional<std::uint64_t> fixed_size,
                                      const char* content_type, const progress_callback& progress) {
    // Session URLs come from the service's replies or from a stored row; the bearer token goes
    // along with every request into them.
    if (!is_secure_or_loopback_url(session_url))
        throw youtube_exception(
            kind.failure,
            kest::string::concat(kind.refused, "the session URL is not an https URL."));
    // stalled counts transport failures in a row that gained no bytes. delay is the next pause in
    // seconds.
    unsigned stalled = 0;
    unsigned delay = 1;
    bool broke_off = false;         // the last data PUT failed in transit,
    std::uint64_t broke_off_at = 0; // having started at this offset
    // Kept so that the status round after a failed data PUT can rethrow that PUT's transport error
    // when no bytes were gained.
    std::optional<kest::net::http::exception> last_error;
    // An attempt that did not move the service's position: pause, or give up after too many.
    const auto no_progress = [&](const kest::net::http::exception& error) {
        // With 8 allowed, the eighth stall in a row rethrows instead of pausing. The first seven
        // stalls pause 1, 2, 4, 8, 16, 30 and 30 seconds.
        if (++stalled >= upload_max_stalled_attempts)
            throw error;
        pause(delay);
        delay = std::min(delay * 2, upload_max_pause_seconds);
    };

    while (true) {
        // Without fixed_size the file is stat'ed again on every round.
        const std::uint64_t size = fixed_size ? *fixed_size : file_size(file_name);
        kest::net::http::headers query = headers;
        query.set("Content-Range", kest::string::concat("bytes */", size));
        query.set("Content-Length", "0");
        // Transport errors of this status query are not caught here and leave the function.
        kest::string reply = http.put_file(session_url, kest::string(), query, 0, 0);
        int status = http.response_code();

        if (status == 308) {
            // When the reply has no Range header, the service holds nothing and sending starts at
            // byte 0.
            std::uint64_t offset = 0;
            if (http.response_headers().has("Range")) {
                const kest::string range = http.response_headers().get("Range");
                // Nothing left to send, or a number that does not fit: a resumed PUT would send
                // nothing, forever.
                const std::optional<std::uint64_t> next = resume_offset(range, size);
                if (!next)
                    throw youtube_exception(
                        kind.failure, 308,
                        kest::string::concat(kind.refused, 308, ": Range \"", range,
                                             "\" leaves nothing to send of ", size, " bytes"));
                offset = *next;
            }
            // Progress is judged only in the round right after a failed data PUT. An offset beyond
            // where that PUT started resets stalled and delay; any other offset counts as a stall.
            // For example, a PUT from byte 5000 that died, followed by a Range that again gives
            // 5000, counts one stall.
            if (broke_off) {
                if (offset > broke_off_at) {
                    stalled = 0;
                    delay = 1;
                } else {
                    no_progress(*last_error);
                }
                broke_off = false;
            }
            try {
                kest::net::http::headers data = headers;
                data.set("Content-Type", content_type);
                // The progress callback is attached only for the data PUT and cleared on both
                // exits, so the status queries report no progress.
                http.set_upload_progress(progress);
                reply = http.put_file(session_url, file_name, data,
                                      static_cast<std::int64_t>(offset), 0);
                http.set_upload_progress({});
            } catch (const kest::net::http::exception& error) {
                http.set_upload_progress({});
                std::cout << '\n' << error.what() << std::endl;
                broke_off = true;
                broke_off_at = offset;
                last_error = error;
                // Returns to the status query, which decides whether the failed PUT gained any
                // bytes.
                continue;
            }
            status = http.response_code();
        }

        // The status here is the data PUT's after a 308, or the query's own status otherwise.
        // Either 200 or 201 means the service holds the whole file.
        if (status == 200 || status == 201) {
            const kest::json_value value = kest::json_parse(reply);
            if (!value.is_object())
                throw youtube_exception(kind.failure, kind.unreadable);
            const kest::string* id = string_member(value, "id");
            if (id == nullptr)
                throw youtube_exception(kind.failure, kind.missing_id);
            return *id;
        }
        try {
            // Any other status ends the upload, unless it was a 401 that led to a new login, which
            // restarts the round. A transport failure during that login counts as a stall.
            if (reauthenticate_if_needed())
                continue;
        } catch (const kest::net::http::exception& error) {
            std::cout << '\n' << error.what() << std::endl;
            no_progress(error);
            continue;
        }
        // refused is placed before the status and the reply text.
        throw youtube_exception(kind.failure, status,
                                kest::string::concat(kind.refused, status, ": ", reply));
    }
}
