// The request operations, the URL lookup and the downloads into files.
#include "kest/codec/posix_io.h"
#include "kest/net/http/client.h"
#include "kest/net/http/exception.h"
#include "platform/large_file.h"

#include <charconv>
#include <memory>

namespace kest::net::http {
namespace {

// Deleter for unique_ptr, which calls it only for a non-null pointer, so fclose never receives
// null.
struct file_closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// Unsigned decimal value of a header, 0 when absent or not a number.
std::uint64_t header_number(const kest::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars reads the leading run of digits: "1234" gives 1234 and "12abc" still gives 12,
    // while "", " 12", "-5" or a value beyond the uint64 range set an error code and give 0.
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} ? value : 0;
}

} // namespace

// -1 gets the fixed message "Connection Busy"; any other code is taken as a CURLcode and described
// by curl_easy_strerror. The exception carries the numeric code either way.
void client::throw_failure(int code) const {
    throw exception(code, code == -1
                              ? kest::string("Connection Busy")
                              : kest::string(curl_easy_strerror(static_cast<CURLcode>(code))));
}

// The response body is left in body_ but not returned.
void client::head(const kest::string& url, headers& request_headers) {
    request(http_method::head, request_headers, url, kest::string(), 0, 0, nullptr);
}

// Like post, del, put_file and put, this runs the request, which throws on failure, and then
// returns body_ as the request left it.
kest::string client::get(const kest::string& url, headers& request_headers) {
    request(http_method::get, request_headers, url, kest::string(), 0, 0, nullptr);
    return body_;
}

kest::string client::post(const kest::string& url, const kest::string& body,
                          headers& request_headers) {
    request(http_method::post, request_headers, url, body, 0, 0, nullptr);
    return body_;
}

kest::string client::del(const kest::string& url, headers& request_headers) {
    request(http_method::del, request_headers, url, kest::string(), 0, 0, nullptr);
    return body_;
}

kest::string client::put_file(const kest::string& url, const kest::string& file_name,
                              headers& request_headers, std::int64_t range_start,
                              std::int64_t range_end) {
    // For put_file the body argument carries the name of the file to upload, with the byte range
    // passed through.
    request(http_method::put_file, request_headers, url, file_name, range_start, range_end,
            nullptr);
    return body_;
}

kest::string client::put(const kest::string& url, const kest::string& body,
                         headers& request_headers) {
    request(http_method::put_data, request_headers, url, body, 0, 0, nullptr);
    return body_;
}

// Shared by the request operations, which pass a null out; any result other than CURLE_OK becomes
// an exception through throw_failure.
void client::request(http_method method, headers& request_headers, const kest::string& url,
                     const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                     std::FILE* out) {
    const int result = perform(method, request_headers, url, body, range_start, range_end, out);
    if (result != CURLE_OK)
        throw_failure(result);
}

kest::string client::effective_url(const kest::string& url, headers& request_headers) {
    // flag_scope writes the saved value back into follow_redirects_ when it leaves scope, so the
    // flag is restored even if perform throws.
    struct flag_scope {
        bool& flag;
        bool saved;
        ~flag_scope() { flag = saved; }
    } scope{follow_redirects_, follow_redirects_};
    follow_redirects_ = true;
    const int result =
        perform(http_method::head, request_headers, url, kest::string(), 0, 0, nullptr);
    follow_redirects_ = scope.saved;
    if (result != CURLE_OK)
        throw_failure(result);
    const char* effective = effective_url_info();
    // Falls back to the URL given when libcurl reports no effective URL.
    return effective != nullptr ? kest::string(effective) : url;
}

int client::download_code(const kest::string& file_name, http_method method,
                          headers& request_headers, const kest::string& url,
                          const kest::string& body) {
    // The unique_ptr closes the file on every return path; a failed open or seek is reported as
    // CURLE_FAILED_INIT instead of being thrown.
    std::unique_ptr<std::FILE, file_closer> file(kest::file_open(file_name.c_str(), "cb"));
    if (!file)
        return CURLE_FAILED_INIT;
    if (platform::fseeko64(file.get(), 0, SEEK_END) != 0)
        return CURLE_FAILED_INIT;
    // Positioned at the old end, so the request resumes there and appends.
    int result = perform(method, request_headers, url, body, 0, 0, file.get());
    // A cut-off transfer is retried only when the server advertised byte ranges. Each retry
    // appends at the new end, and the loop stops once the file stops growing or reaches
    // Content-Length. With Content-Length 1000 and 400 bytes on disk, retries reaching 700 and
    // then 1000 end the loop; a retry that leaves it at 700 ends it at once.
    if (result == CURLE_PARTIAL_FILE && response_headers_.get("Accept-Ranges") == "bytes") {
        const std::uint64_t length = header_number(response_headers_.get("Content-Length"));
        std::int64_t position = platform::ftello64(file.get());
        // A Content-Length of 0, whether absent or unreadable, makes this false, so no retry
        // happens.
        if (position >= 0 && static_cast<std::uint64_t>(position) < length) {
            for (;;) {
                result = perform(method, request_headers, url, body, 0, 0, file.get());
                const std::int64_t grown = platform::ftello64(file.get());
                if (grown <= 0 || grown <= position)
                    break; // the file stopped growing
                position = grown;
                if (static_cast<std::uint64_t>(position) >= length)
                    break;
            }
        }
    }
    // The final offset, which counts any bytes the file already held before this call.
    downloaded_size_ = platform::ftello64(file.get());
    // The last perform result is returned, so a retry loop that ends on a cut-off transfer still
    // reports CURLE_PARTIAL_FILE.
    return result;
}

void client::download_any(const kest::string& file_name, http_method method,
                          headers& request_headers, const kest::string& url,
                          const kest::string& body) {
    // download, download_post, download_delete and download_put_file all come here, differing only
    // in method and body; a failed download throws, and the file keeps whatever was written to it.
    const int result = download_code(file_name, method, request_headers, url, body);
    if (result != CURLE_OK)
        throw_failure(result);
}

void client::download(const kest::string& file_name, const kest::string& url,
                      headers& request_headers) {
    download_any(file_name, http_method::get, request_headers, url, kest::string());
}

void client::download_post(const kest::string& file_name, const kest::string& url,
                           const kest::string& body, headers& request_headers) {
    download_any(file_name, http_method::post, request_headers, url, body);
}

void client::download_delete(const kest::string& file_name, const kest::string& url,
                             headers& request_headers) {
    download_any(file_name, http_method::del, request_headers, url, kest::string());
}

void client::download_put_file(const kest::string& file_name, const kest::string& url,
                               const kest::string& upload_file_name, headers& request_headers) {
    download_any(file_name, http_method::put_file, request_headers, url, upload_file_name);
}

} // namespace kest::net::http
