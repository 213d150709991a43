#pragma once
// The client for the video service: OAuth refresh-token login, resumable uploads of videos and
// caption tracks, metadata update, video information and delete.
#include "app/permissions.h"
#include "app/service_environment.h"
#include "kest/net/http/client.h"
#include "kest/net/http/headers.h"
#include "kest/string/string.h"

#include <cstdint>
#include <functional>
#include <optional>

class youtube_api {
public:
    using progress_callback = std::function<void(std::uint64_t total, std::uint64_t done)>;

    // Checks the credentials text (JSON), applies the settings and logs in.
    youtube_api(const kest::string& credentials, int ip_version, bool debug,
                std::int64_t upload_limit, service_environment environment = {});
    youtube_api(const youtube_api&) = delete;
    youtube_api& operator=(const youtube_api&) = delete;

    void login();

    // True after a new login: the last reply was 401, more than 900 s after the last login.
    bool reauthenticate_if_needed();

    // Opens a video session; its URL.
    kest::string create_upload(const kest::string& file_name);
    // Sends the file into the session, resuming from what the service holds; the video ID.
    kest::string upload(const kest::string& file_name, const kest::string& session_url,
                        const progress_callback& progress);
    void upload_caption(const kest::string& video_id, const kest::string& name,
                        const kest::string& file_name, const kest::string& language,
                        const progress_callback& progress);

    // Without perms the request carries no privacy and embedding settings.
    void update_metadata(const kest::string& video_id, const kest::string& title,
                         const kest::string& description, int category, const kest::string& tags,
                         const permissions* perms);
    // Prints the service's record of the video to standard output.
    void video_info(const kest::string& video_id);
    void video_delete(const kest::string& video_id);

    std::int64_t last_login_time() const noexcept { return last_login; }

private:
    struct upload_kind;
    kest::string upload_loop(const upload_kind& kind, const kest::string& file_name,
                             const kest::string& session_url,
                             std::optional<std::uint64_t> fixed_size, const char* content_type,
                             const progress_callback& progress);
    void pause(unsigned seconds) const;
    kest::string url(const char* path) const;
    std::int64_t now() const;

    kest::string token_uri;
    kest::string client_id;
    kest::string client_secret;
    kest::string refresh_token;
    kest::net::http::client http;
    kest::net::http::headers headers;
    std::int64_t last_login = 0;
    service_environment environment_;
};

// Size of a file; std::runtime_error "Could not access file ..." when it cannot be read.
std::uint64_t file_size(const kest::string& file_name);

// Caption tracks above this size are refused before any request.
inline constexpr std::uint64_t caption_size_limit = 100ull * 1024 * 1024;

// Transport failures of the data PUT in a row, without the service's position moving, after
// which an upload gives up (the session stays resumable); the pause between them doubles.
inline constexpr unsigned upload_max_stalled_attempts = 8;
inline constexpr unsigned upload_max_pause_seconds = 30;
