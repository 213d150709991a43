/*
 * Drives HTTP requests through one libcurl easy handle that each request resets and sets up again.
 * perform calls perform_once, which configures TLS, auth, cookies, upload source and body sink,
 * then runs the transfer. libcurl calls back through the free callback functions, which park
 * exceptions in pending_ for perform to rethrow. With redirects on, follow_redirect trims the
 * redirect body from the output file and calls perform again for the target.
 */
#include "kest/net/http/client.h"

#include "kest/codec/posix_io.h"
#include "kest/net/http/builtin_roots.h"
#include "kest/net/http/trace.h"
#include "kest/net/http/url.h"
#include "platform/large_file.h"
#include "platform/stat64.h"

#include <cstring>
#include <utility>

namespace kest::net::http {
namespace {

// Cipher list when tls12_only_ is set: only ECDHE or DHE suites with GCM or ChaCha20-Poly1305.
constexpr const char* tls12_ciphers =
    "-ALL:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:DHE-RSA-CHACHA20-POLY1305:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-AES128-GCM-SHA256";
// Wider list that adds CBC-mode SHA suites and AES suites without ECDHE or DHE key exchange.
constexpr const char* compatible_ciphers =
    "-ALL:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:DHE-RSA-CHACHA20-POLY1305:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-SHA:"
    "ECDHE-ECDSA-AES256-SHA384:ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES128-SHA256:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-SHA:"
    "ECDHE-RSA-AES256-SHA384:ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES128-SHA256:"
    "DHE-RSA-AES256-GCM-SHA384:DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-SHA:DHE-RSA-AES128-SHA:"
    "DHE-RSA-AES256-SHA256:DHE-RSA-AES128-SHA256:AES256-GCM-SHA384:AES128-GCM-SHA256:AES256-SHA:"
    "AES256-SHA256:AES128-SHA:AES128-SHA256";

// Only these schemes are spoken, for requests and redirects alike.
constexpr const char* allowed_protocols = "http,https";

struct file_closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

struct curl_url_deleter {
    void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};

// Scheme, host and port of an absolute URL as libcurl reads it; empty on failure.
std::string origin_of(const char* text) {
    std::unique_ptr<CURLU, curl_url_deleter> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, text, 0) != CURLUE_OK)
        return {};
    std::string origin;
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* piece = nullptr;
        if (curl_url_get(u.get(), part, &piece, CURLU_DEFAULT_PORT) != CURLUE_OK || !piece)
            return {};
        for (const char* c = piece; *c; ++c)
            origin.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c + 32) : *c);
        origin.push_back('\n');
        curl_free(piece);
    }
    return origin;
}

// The Location header resolved against the request URL; empty on failure.
std::string resolve_location(const char* base, const std::string& location) {
    std::unique_ptr<CURLU, curl_url_deleter> u(curl_url());
    // Setting a second URL on a handle that holds one resolves it against the first. A relative
    // Location such as /next therefore takes the base's scheme and host.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base, 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (curl_url_get(u.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string resolved(text);
    curl_free(text);
    return resolved;
}

// An origin that cannot be parsed never counts as the same, so credentials are then dropped.
bool same_origin(const char* from, const char* to) {
    const std::string a = origin_of(from);
    return !a.empty() && a == origin_of(to);
}

// Only these codes are followed; any other status, 308 included, is handed back as the final
// reply.
bool is_followed_redirect(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307;
}

} // namespace

// handle_ stays empty when curl_easy_init fails, and perform then returns -1 for every request.
client::client(const kest::string& user_agent, const kest::string& cookie_file,
               bool follow_redirects, bool slow_limits, bool verbose, bool tls12_only)
    : user_agent_(user_agent), follow_redirects_(follow_redirects), slow_limits_(slow_limits),
      verbose_(verbose), tls12_only_(tls12_only) {
    // The shared owner releases the handle itself if it cannot be made.
    if (CURL* raw = curl_easy_init())
        handle_.reset(raw, &curl_easy_cleanup);
    cookie_file_ = cookie_file;
    // The jar is loaded only here; set_cookie_file later changes only where the destructor saves.
    if (!cookie_file_.empty())
        jar_.load(cookie_file_.c_str());
}

client::~client() {
    response_headers_.assign({});
    body_.clear();
    if (!cookie_file_.empty()) {
        try {
            jar_.save(cookie_file_.c_str(), true);
        } catch (...) {
            // A destructor cannot report; the jar is lost, the program goes on.
        }
    }
}

void client::set_auth(auth_kind kind, const kest::string& user, const kest::string& password) {
    auth_kind_ = kind;
    user_ = user;
    password_ = password;
}

std::int32_t client::response_code() const {
    long code = 0;
    if (!handle_ || curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;
    return static_cast<std::int32_t>(code);
}

const char* client::effective_url_info() const {
    char* url = nullptr;
    if (!handle_ || curl_easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK)
        return nullptr;
    // The string belongs to the libcurl handle: the caller must not free it, and the next
    // request's reset can invalidate it.
    return url;
}

void client::reset_response() {
    response_headers_.assign({});
    body_.clear();
}

void client::capture_exception() noexcept {
    if (!pending_)
        pending_ = std::current_exception();
}

int client::perform(http_method method, headers& request_headers, const kest::string& url,
                    const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                    std::FILE* out) {
    range_start_ = range_start;
    if (!handle_)
        return -1;
    // Where this transfer starts writing; a redirect's body is cut back to it.
    const std::int64_t out_start = out != nullptr ? platform::ftello64(out) : 0;
    int result = perform_once(method, request_headers, url, body, range_start, range_end, out);
    // Checked before the result: a callback's exception wins over the abort code it caused, and
    // exchange leaves pending_ empty for the next request.
    if (pending_)
        std::rethrow_exception(std::exchange(pending_, nullptr));
    if (result == CURLE_RANGE_ERROR && follow_redirects_ && out != nullptr) {
        // A resumed download meets a redirect: the redirect reply has no range,
        // which libcurl reports as a range error; the redirect is followed instead.
        long code = 0;
        if (curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
            is_followed_redirect(code))
            result = CURLE_OK;
    }
    // Redirects are followed by hand. The reset in perform_once leaves libcurl's own following
    // off, so a redirect reply reaches here with CURLE_OK.
    if (result != CURLE_OK || !follow_redirects_)
        return result;
    return follow_redirect(method, request_headers, url, body, range_start, range_end, out, result,
                           out_start);
}

int client::perform_once(http_method method, headers& request_headers, const kest::string& url,
                         const kest::string& body, std::int64_t range_start, std::int64_t range_end,
                         std::FILE* out) {
    CURL* h = handle_.get();
    // Clears every option of the previous request, callbacks and credentials included, so each
    // request starts from libcurl's defaults.
    curl_easy_reset(h);
    response_headers_.assign({});
    body_.clear();
    pending_ = nullptr;

    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // An empty string offers every encoding libcurl supports and has it decode the reply, so
    // body() holds decoded bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowed_protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols);
    // libcurl calls this when it sets up a TLS context, which is where the built-in roots get
    // installed.
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &ssl_ctx_callback);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Trust comes from the built-in roots alone, never the system store.
    curl_easy_setopt(h, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_CIPHER_LIST, tls12_only_ ? tls12_ciphers : compatible_ciphers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    // With no user name no auth option is set. follow_redirect empties user_ for a cross-origin
    // hop, which keeps credentials off the other host.
    if (!user_.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<unsigned long>(auth_kind_));
        curl_easy_setopt(h, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password_.c_str());
    }
    const kest::string cookie_text = jar_.header(http::url(url));
    curl_easy_setopt(h, CURLOPT_COOKIE, cookie_text.c_str());
    if (!user_agent_.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent_.c_str());
    switch (method) {
    // HEAD asks for headers only. Delete and both put methods send their verb as a custom request,
    // while get and post keep libcurl's own choice.
    case http_method::head:
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        break;
    case http_method::del:
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case http_method::put_file:
    case http_method::put_data:
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case http_method::get:
    case http_method::post:
        break;
    }
    // libcurl keeps only the list pointer, so request_headers must outlive curl_easy_perform
    // below, which it does here.
    if (!request_headers.map().empty())
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, request_headers.curl_list());
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());

    file_ptr upload;
    if (!body.empty()) {
        // Text bodies go out from memory. libcurl does not copy POSTFIELDS, so body must stay
        // alive until the transfer ends. put_data pairs this with the PUT verb set above.
        if (method == http_method::post || method == http_method::put_data) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        } else {
            // For every other method, body names a file. If it cannot be opened, upload stays
            // empty and the request carries no body.
            upload.reset(kest::file_open(body.c_str(), "rb"));
        }
    }
    if (upload) {
        // Ranged upload: for range_start 100 and range_end 300, read_limited hands over 200 bytes,
        // the size given is 300, and the resume offset set below moves libcurl to byte 100 through
        // seek_callback.
        if (range_end != 0) {
            upload_bytes_left_ = range_start < range_end ? range_end - range_start : 0;
            upload_file_ = upload.get();
            curl_easy_setopt(h, CURLOPT_READFUNCTION, &read_callback);
            curl_easy_setopt(h, CURLOPT_READDATA, this);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(range_end));
        } else {
            platform::_stat64 status;
            const std::int64_t size =
                platform::_fstat64(fileno(upload.get()), &status) == 0 ? status.st_size : 0;
            curl_easy_setopt(h, CURLOPT_READFUNCTION, &file_read_callback);
            curl_easy_setopt(h, CURLOPT_READDATA, upload.get());
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        }
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &seek_callback);
        curl_easy_setopt(h, CURLOPT_SEEKDATA, upload.get());
        if (range_start > 0)
            curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(range_start));
    }
    // Aborts when connecting takes over 30 seconds, or when the rate stays under 64 bytes a second
    // for 30 seconds.
    if (slow_limits_) {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 64L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
    }
    if (verbose_) {
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &trace_callback);
    }
    if (ip_mode_ != ip_mode::any)
        curl_easy_setopt(h, CURLOPT_IPRESOLVE, static_cast<long>(ip_mode_));
    if (max_recv_speed_ != -1)
        curl_easy_setopt(h, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(max_recv_speed_));
    if (max_send_speed_ != -1)
        curl_easy_setopt(h, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(max_send_speed_));
    // Progress reports are switched on only when some callable is set; they are also the only
    // route for the abort check.
    if (download_progress_ || upload_progress_ || abort_check_) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &xferinfo_callback);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &header_callback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    if (out != nullptr) {
        // Appending to what the stream holds: resume there, unless a body is sent.
        const std::int64_t position = platform::ftello64(out);
        // E.g. a file already holding 5000 bytes asks the server for the reply from byte 5000
        // onward.
        if (position > 0 && body.empty())
            curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(position));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &file_write_callback);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &write_callback);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    }

    const int result = static_cast<int>(curl_easy_perform(h));
    // The file behind upload_file_ closes when upload leaves scope right after, so the pointer
    // must not outlive this call.
    upload_file_ = nullptr;
    return result;
}

int client::follow_redirect(http_method method, headers& request_headers, const kest::string& url,
                            const kest::string& body, std::int64_t range_start,
                            std::int64_t range_end, std::FILE* out, int result,
                            std::int64_t out_start) {
    CURL* h = handle_.get();
    long code = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK ||
        !is_followed_redirect(code))
        return CURLE_OK;
    if (out != nullptr) {
        // The redirect reply's body is not part of the download: cut it out.
        std::fflush(out);
        // Flushing first keeps buffered redirect bytes from landing after the truncate. Seeking
        // back to out_start makes the next perform resume from that same offset.
        if (out_start < 0 || platform::ftruncate64(fileno(out), out_start) != 0 ||
            platform::fseeko64(out, out_start, SEEK_SET) != 0)
            result = CURLE_WRITE_ERROR;
    }
    char* location = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK)
        return result;
    // libcurl reports no URL for a redirect it stopped early (a resumed
    // download's redirect reply); the Location header still tells it.
    kest::string target;
    if (location != nullptr)
        target = kest::string(location); // the next reset frees libcurl's copy
    else if (response_headers_.has("Location"))
        target = kest::string(resolve_location(url.c_str(), response_headers_.get("Location")));
    if (target.empty())
        return result;
    // Depth counts nested calls and the first request runs at 0. Twenty redirects are followed;
    // the twenty-first redirect reply fails.
    if (redirect_depth_ >= max_redirects)
        return CURLE_TOO_MANY_REDIRECTS;

    // Credentials stay with the origin they were given for.
    const bool keep_credentials = same_origin(url.c_str(), target.c_str());
    // Raises the depth and, for a cross-origin hop, empties user_ and password_. Both are restored
    // when the nested perform returns or throws, so later requests keep their credentials.
    struct redirect_scope {
        client& self;
        kest::string user, password;
        bool restore;
        redirect_scope(client& c, bool drop) : self(c), restore(drop) {
            ++self.redirect_depth_;
            if (drop) {
                user = std::exchange(self.user_, kest::string());
                password = std::exchange(self.password_, kest::string());
            }
        }
        ~redirect_scope() {
            --self.redirect_depth_;
            if (restore) {
                self.user_ = std::move(user);
                self.password_ = std::move(password);
            }
        }
        redirect_scope(const redirect_scope&) = delete;
        redirect_scope& operator=(const redirect_scope&) = delete;
    } scope(*this, !keep_credentials);

    // A copy without the credential and cookie headers, used for another origin; the caller's
    // headers stay untouched. Cookies for the target still come from the jar.
    headers stripped;
    headers* follow_headers = &request_headers;
    if (!keep_credentials) {
        stripped.assign(request_headers.map());
        for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"})
            stripped.erase(kest::istring(name));
        follow_headers = &stripped;
    }
    // 303 turns into a GET with no body and no range.
    if (code == 303)
        return perform(http_method::get, *follow_headers, target, kest::string(), 0, 0, nullptr);
    // 301, 302 and 307 repeat the request with the same method, body and range, so a POST stays a
    // POST.
    return perform(method, *follow_headers, target, body, range_start, range_end, out);
}

// libcurl counts the data as size times count bytes. Returning fewer would end the transfer with a
// write error.
std::size_t client::append_body(const char* data, std::size_t size, std::size_t count) {
    const std::size_t bytes = size * count;
    static_cast<std::string&>(body_).append(data, bytes);
    return bytes;
}

std::size_t client::read_limited(char* buffer, std::size_t size, std::size_t count) {
    if (size == 0 || upload_file_ == nullptr || upload_bytes_left_ <= 0)
        return 0;
    // Only whole items fit the budget. With size 1, count 16384 and 200 bytes left, 200 bytes are
    // read; returning 0 at the end tells libcurl the upload is complete.
    const auto left_items = static_cast<std::uint64_t>(upload_bytes_left_) / size;
    const std::size_t items = static_cast<std::size_t>(std::min<std::uint64_t>(count, left_items));
    const std::size_t read = std::fread(buffer, size, items, upload_file_);
    upload_bytes_left_ -= static_cast<std::int64_t>(size * read);
    return read;
}

int client::on_progress(curl_off_t download_total, curl_off_t download_done,
                        curl_off_t upload_total, curl_off_t upload_done) {
    if (download_progress_)
        download_progress_(static_cast<std::uint64_t>(download_total),
                           static_cast<std::uint64_t>(download_done));
    if (upload_progress_) {
        // Positions in the whole file for a resumed or ranged upload.
        const auto start = static_cast<std::uint64_t>(range_start_);
        // For a range starting at 100, libcurl's done count 50 is reported as 150.
        upload_progress_(static_cast<std::uint64_t>(upload_total) + start,
                         static_cast<std::uint64_t>(upload_done) + start);
    }
    if (abort_check_)
        return abort_check_() ? 1 : 0;
    return 0;
}

std::size_t client::on_header(const char* line, std::size_t length) {
    const std::string_view text(line, length);
    const std::size_t colon = text.find(':');
    // Lines without a colon, such as the status line and the blank line ending the headers, are
    // skipped but still count as handled.
    if (colon == std::string_view::npos)
        return length;
    const kest::istring name(text.data(), colon);
    std::string_view value = text.substr(colon + 1);
    constexpr std::string_view blanks = " \f\n\r\t\v";
    const std::size_t first = value.find_first_not_of(blanks);
    value = first == std::string_view::npos ? std::string_view{} : value.substr(first);
    // Trims both ends, CRLF included, so "Content-Type:  text/html\r\n" stores text/html. For an
    // all-blank value, npos + 1 wraps to 0 and leaves it empty.
    value = value.substr(0, value.find_last_not_of(blanks) + 1);
    response_headers_.set(name, kest::string(value.data(), value.size()));
    // Cookies are parsed against the effective URL of the reply being read, so cookies set by a
    // redirect reply belong to that hop's host.
    if (colon >= 10 && kest::istring(text.data(), 10) == kest::istring("Set-Cookie")) {
        char* effective = nullptr;
        if (curl_easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective != nullptr)
            jar_.parse_set_cookie(http::url(kest::string(effective)),
                                  kest::istring(text.data(), length));
    }
    return length;
}

// These callbacks catch everything because an exception must not unwind through libcurl's C
// frames. The client keeps the exception for perform to rethrow.
std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<client*>(user);
    try {
        return self->append_body(data, size, count);
    } catch (...) {
        self->capture_exception();
        return 0; // fewer bytes than given: libcurl stops with a write error
    }
}

std::size_t file_write_callback(char* data, std::size_t size, std::size_t count, void* stream) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(stream));
}

std::size_t file_read_callback(char* buffer, std::size_t size, std::size_t count, void* stream) {
    auto* file = static_cast<std::FILE*>(stream);
    const std::size_t read = std::fread(buffer, size, count, file);
    // 0 at end of file ends the upload. A read error aborts the upload, so it does not pass as a
    // short file.
    if (read == 0 && std::ferror(file))
        return CURL_READFUNC_ABORT;
    return read;
}

std::size_t read_callback(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<client*>(user);
    try {
        return self->read_limited(buffer, size, count);
    } catch (...) {
        self->capture_exception();
        return CURL_READFUNC_ABORT;
    }
}

int xferinfo_callback(void* user, curl_off_t download_total, curl_off_t download_done,
                      curl_off_t upload_total, curl_off_t upload_done) {
    auto* self = static_cast<client*>(user);
    try {
        return self->on_progress(download_total, download_done, upload_total, upload_done);
    } catch (...) {
        self->capture_exception();
        return 1; // abort the transfer; perform rethrows
    }
}

std::size_t header_callback(char* line, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<client*>(user);
    try {
        return self->on_header(line, size * count);
    } catch (...) {
        self->capture_exception();
        return 0;
    }
}

int seek_callback(void* stream, curl_off_t offset, int origin) {
    // Lets libcurl move within the upload file, e.g. to the resume offset; a failed seek makes the
    // upload fail.
    return platform::fseeko64(static_cast<std::FILE*>(stream), offset, origin) == 0
               ? CURL_SEEKFUNC_OK
               : CURL_SEEKFUNC_FAIL;
}

CURLcode ssl_ctx_callback(CURL*, void* ssl_ctx, void*) {
    install_builtin_roots(static_cast<ssl_ctx_st*>(ssl_ctx));
    return CURLE_OK;
}

} // namespace kest::net::http
