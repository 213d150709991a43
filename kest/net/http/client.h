#pragma once
// HTTP and HTTPS client over one libcurl easy handle: settings, progress and
// abort callables, cookie jar and the results of the last request.

#include "kest/net/http/cookie.h"
#include "kest/net/http/cookies.h"
#include "kest/net/http/headers.h"
#include "kest/net/http/http_method.h"
#include "kest/string/istring.h"
#include "kest/string/string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <curl/curl.h>
#include <exception>
#include <functional>
#include <memory>

namespace kest::net::http {

using progress_callable = std::function<void(std::uint64_t total, std::uint64_t done)>;
using abort_callable = std::function<bool()>;

// Redirects followed for one request before it fails with CURLE_TOO_MANY_REDIRECTS.
inline constexpr int max_redirects = 20;

class client {
public:
    client(const kest::string& user_agent, const kest::string& cookie_file, bool follow_redirects,
           bool slow_limits, bool verbose, bool tls12_only);
    virtual ~client();

    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Settings.
    kest::string user_agent() const { return user_agent_; }
    void set_user_agent(const kest::string& agent) { user_agent_ = agent; }
    bool follow_redirects() const noexcept { return follow_redirects_; }
    void set_follow_redirects(bool on) noexcept { follow_redirects_ = on; }
    bool slow_limits() const noexcept { return slow_limits_; }
    void set_slow_limits(bool on) noexcept { slow_limits_ = on; }
    bool verbose() const noexcept { return verbose_; }
    void set_verbose(bool on) noexcept { verbose_ = on; }
    bool tls12_only() const noexcept { return tls12_only_; }
    void set_tls12_only(bool on) noexcept { tls12_only_ = on; }
    void set_cookie_file(const kest::string& name) { cookie_file_ = name; }
    void set_auth(auth_kind kind, const kest::string& user, const kest::string& password);
    ip_mode ip_resolve() const noexcept { return ip_mode_; }
    void set_ip_resolve(ip_mode mode) noexcept { ip_mode_ = mode; }
    std::int64_t max_recv_speed() const noexcept { return max_recv_speed_; }
    void set_max_recv_speed(std::int64_t bytes_per_second) noexcept {
        max_recv_speed_ = bytes_per_second;
    }
    std::int64_t max_send_speed() const noexcept { return max_send_speed_; }
    void set_max_send_speed(std::int64_t bytes_per_second) noexcept {
        max_send_speed_ = bytes_per_second;
    }
    void set_download_progress(progress_callable callable) {
        download_progress_ = std::move(callable);
    }
    void set_upload_progress(progress_callable callable) { upload_progress_ = std::move(callable); }
    void set_abort_check(abort_callable callable) { abort_check_ = std::move(callable); }

    // Results of the last request.
    std::int32_t response_code() const;
    const char* effective_url_info() const;
    headers& response_headers() noexcept { return response_headers_; }
    const headers& response_headers() const noexcept { return response_headers_; }
    std::int64_t downloaded_size() const noexcept { return downloaded_size_; }
    const kest::string& body() const noexcept { return body_; }
    void reset_response();

    // Cookies.
    cookies& cookie_jar() noexcept { return jar_; }
    bool load_cookies(const char* file_name) { return jar_.load(file_name); }
    void add_cookie(const cookie& c) { jar_.store(c); }
    void clear_cookies() { jar_ = cookies(); }

    // One request. body is the text to send for post and put_data, otherwise the
    // name of a file to upload (empty: no body). range_end 0 uploads the file from
    // range_start to its end. out null: the reply body goes to body(). Returns
    // the libcurl result (CURLE_OK 0), or -1 without a libcurl handle. An
    // exception thrown by a progress or abort callable aborts the transfer and
    // is rethrown here once the request is cleaned up.
    virtual int perform(http_method method, headers& request_headers, const kest::string& url,
                        const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                        std::FILE* out);

    // Request operations: a copy of the reply body, or http::exception for a
    // transport failure (HTTP error statuses are replies, not failures).
    void head(const kest::string& url, headers& request_headers);
    kest::string get(const kest::string& url, headers& request_headers);
    kest::string post(const kest::string& url, const kest::string& body, headers& request_headers);
    kest::string del(const kest::string& url, headers& request_headers);
    kest::string put_file(const kest::string& url, const kest::string& file_name,
                          headers& request_headers, std::int64_t range_start = 0,
                          std::int64_t range_end = 0);
    kest::string put(const kest::string& url, const kest::string& body, headers& request_headers);
    void request(http_method method, headers& request_headers, const kest::string& url,
                 const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                 std::FILE* out);

    // The URL a HEAD request ends at after redirects (followed whatever the setting).
    kest::string effective_url(const kest::string& url, headers& request_headers);

    // Downloads that append the reply to a file and resume a broken transfer.
    void download(const kest::string& file_name, const kest::string& url, headers& request_headers);
    void download_post(const kest::string& file_name, const kest::string& url,
                       const kest::string& body, headers& request_headers);
    void download_delete(const kest::string& file_name, const kest::string& url,
                         headers& request_headers);
    void download_put_file(const kest::string& file_name, const kest::string& url,
                           const kest::string& upload_file_name, headers& request_headers);
    void download_any(const kest::string& file_name, http_method method, headers& request_headers,
                      const kest::string& url, const kest::string& body);
    int download_code(const kest::string& file_name, http_method method, headers& request_headers,
                      const kest::string& url, const kest::string& body);

    // The callbacks' work, also callable directly.
    std::size_t append_body(const char* data, std::size_t size, std::size_t count);
    std::size_t read_limited(char* buffer, std::size_t size, std::size_t count);
    int on_progress(curl_off_t download_total, curl_off_t download_done, curl_off_t upload_total,
                    curl_off_t upload_done);
    std::size_t on_header(const char* line, std::size_t length);

private:
    friend std::size_t write_callback(char*, std::size_t, std::size_t, void*);
    friend std::size_t read_callback(char*, std::size_t, std::size_t, void*);
    friend int xferinfo_callback(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    friend std::size_t header_callback(char*, std::size_t, std::size_t, void*);

    int perform_once(http_method method, headers& request_headers, const kest::string& url,
                     const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                     std::FILE* out);
    int follow_redirect(http_method method, headers& request_headers, const kest::string& url,
                        const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                        std::FILE* out, int result, std::int64_t out_start);
    void capture_exception() noexcept;
    [[noreturn]] void throw_failure(int code) const;

    std::shared_ptr<CURL> handle_;
    progress_callable download_progress_;
    progress_callable upload_progress_;
    abort_callable abort_check_;
    char error_buffer_[CURL_ERROR_SIZE] = {};
    std::int64_t downloaded_size_ = 0;
    std::int64_t range_start_ = 0;
    std::int64_t max_recv_speed_ = -1;
    std::int64_t max_send_speed_ = -1;
    std::int64_t upload_bytes_left_ = 0;
    std::FILE* upload_file_ = nullptr; // owned by the request in progress
    kest::string user_agent_;
    kest::string body_;
    kest::string cookie_file_;
    kest::string user_;
    kest::string password_;
    headers response_headers_;
    cookies jar_;
    bool follow_redirects_;
    bool slow_limits_;
    bool verbose_;
    bool tls12_only_;
    auth_kind auth_kind_ = auth_kind::none;
    ip_mode ip_mode_ = ip_mode::any;
    int redirect_depth_ = 0;
    std::exception_ptr pending_; // thrown inside a callback, rethrown by perform
};

// The callbacks handed to libcurl, each with libcurl's own signature.
std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* client);
std::size_t file_write_callback(char* data, std::size_t size, std::size_t count, void* stream);
std::size_t file_read_callback(char* buffer, std::size_t size, std::size_t count, void* stream);
std::size_t read_callback(char* buffer, std::size_t size, std::size_t count, void* client);
int xferinfo_callback(void* client, curl_off_t download_total, curl_off_t download_done,
                      curl_off_t upload_total, curl_off_t upload_done);
std::size_t header_callback(char* line, std::size_t size, std::size_t count, void* client);
int seek_callback(void* stream, curl_off_t offset, int origin);
CURLcode ssl_ctx_callback(CURL* handle, void* ssl_ctx, void* user);

} // namespace kest::net::http
