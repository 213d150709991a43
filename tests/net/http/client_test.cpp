/*
 * Drives kest::net::http::client against a loopback_server started by each test, sending requests
 * to paths such as /echo, /redirect/<code>, /file/<size> and /broken. Replies from /echo are read
 * through echo_reply, which gives the method, body and headers the server saw, so each assertion
 * compares what the client sent with what arrived. The tests cover redirects and their limits,
 * dropping credentials across origins, ranged uploads, resumed downloads into files, callbacks
 * that throw or abort, certificate refusal and redaction in the verbose trace. Temporary files are
 * removed before each test ends.
 */
#include "client_test_support.h"
#include "kest/net/http/client.h"
#include "kest/net/http/exception.h"
#include "kest/net/http/headers.h"
#include "loopback_server.h"

#include <cstdio>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using kest::net::http::client;
using kest::net::http::headers;
using kest::net::http::http_method;
using namespace kest_test;

// The first argument is the User-Agent the echo reports. Only follow varies between callers; the
// other flags stay as shown.
client make_client(bool follow = true) {
    return client("kest-test", "", follow, true, false, false);
}

// rfind with position 0 matches only at the start, so this checks that the TLS version string
// begins with "OpenSSL/".
TEST(HttpClient, LibcurlUsesTheOpensslBackEnd) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info->ssl_version, nullptr);
    EXPECT_EQ(std::string(info->ssl_version).rfind("OpenSSL/", 0), 0u) << info->ssl_version;
}

TEST(HttpClient, RequestsReachTheServerAsSent) {
    loopback_server server;
    client c = make_client();
    headers h;
    h.set("X-Test", "1");
    echo_reply post(c.post(server.url("/echo"), "a=1&b=2", h));
    EXPECT_EQ(post.method(), "POST");
    EXPECT_EQ(post.body(), "a=1&b=2");
    // The echo reports header names in lowercase, so "X-Test" is looked up as "x-test".
    EXPECT_EQ(post.header("x-test"), "1");
    EXPECT_EQ(post.header("user-agent"), "kest-test");
    EXPECT_EQ(c.response_code(), 200);
    EXPECT_EQ(c.response_headers().get("content-type"), "application/json");

    echo_reply put(c.put(server.url("/echo"), "{\"x\":1}", h));
    EXPECT_EQ(put.method(), "PUT");
    EXPECT_EQ(put.body(), "{\"x\":1}");
    headers none;
    EXPECT_EQ(echo_reply(c.del(server.url("/echo"), none)).method(), "DELETE");
    // A post with an empty body arrives as GET.
    EXPECT_EQ(echo_reply(c.post(server.url("/echo"), "", none)).method(), "GET");
    // HEAD still gets status 200, but the body stays empty.
    c.head(server.url("/echo"), none);
    EXPECT_EQ(c.response_code(), 200);
    EXPECT_TRUE(c.body().empty());

    // An HTTP error status is a reply, not a failure.
    EXPECT_EQ(c.get(server.url("/status/404"), none), "status 404\n");
    EXPECT_EQ(c.response_code(), 404);
    // Content encodings are offered and decoded.
    std::string expected;
    // The /gzip reply must decode to exactly these 100 lines, which requires the client to offer
    // and undo the content encoding.
    for (int i = 0; i < 100; ++i)
        expected += "compressed hello\n";
    EXPECT_EQ(c.get(server.url("/gzip"), none), expected);
}

// Each row sets following on or off, the method, the path whose to= query gives the redirect
// target, and the expected curl result, final status and echo. 303 turns POST into a GET without a
// body, and 307 repeats the POST with k=v. 308 comes back as the final reply. A loop ends with
// CURLE_TOO_MANY_REDIRECTS. A file: URL is refused both as a redirect target and as a direct
// request, with status 0.
TEST(HttpClient, RedirectTable) {
    loopback_server server;
    const std::string echo = server.url("/echo");
    const std::string passwd = "file:///etc/passwd";
    const struct {
        const char* name;
        bool follow;
        http_method method;
        std::string path;
        int result;
        int status;
        const char* echoed_method; // null: the reply is not the echo
        const char* echoed_body;
    } cases[] = {
        {"301 GET", true, http_method::get, "/redirect/301?to=" + echo, 0, 200, "GET", ""},
        {"302 GET", true, http_method::get, "/redirect/302?to=" + echo, 0, 200, "GET", ""},
        {"303 POST becomes GET", true, http_method::post, "/redirect/303?to=" + echo, 0, 200, "GET",
         ""},
        {"307 POST repeats", true, http_method::post, "/redirect/307?to=" + echo, 0, 200, "POST",
         "k=v"},
        {"302 relative", true, http_method::get, "/redirect/302?to=/echo", 0, 200, "GET", ""},
        {"308 is the reply", true, http_method::post, "/redirect/308?to=" + echo, 0, 308, nullptr,
         ""},
        {"follow off", false, http_method::get, "/redirect/302?to=" + echo, 0, 302, nullptr, ""},
        {"no Location", true, http_method::get, "/redirect/302", 0, 302, nullptr, ""},
        {"loop stops", true, http_method::get, "/loop", CURLE_TOO_MANY_REDIRECTS, 302, nullptr, ""},
        {"file: refused", true, http_method::get, "/redirect/302?to=" + passwd,
         CURLE_UNSUPPORTED_PROTOCOL, 0, nullptr, ""},
        {"file: request refused", true, http_method::get, passwd, CURLE_UNSUPPORTED_PROTOCOL, 0,
         nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client cl = make_client(c.follow);
        headers h;
        // file: URLs are used as they stand; every other path is made a URL on the loopback
        // server.
        const std::string url = c.path.rfind("file:", 0) == 0 ? c.path : server.url(c.path);
        const std::string body = c.method == http_method::post ? "k=v" : "";
        EXPECT_EQ(cl.perform(c.method, h, url, body, 0, 0, nullptr), c.result);
        EXPECT_EQ(cl.response_code(), c.status);
        // No reply body may contain "root:", which would show up if the file: URL had been read.
        EXPECT_EQ(cl.body().find("root:"), std::string::npos);
        if (c.echoed_method != nullptr) {
            echo_reply reply(cl.body());
            EXPECT_EQ(reply.method(), c.echoed_method);
            EXPECT_EQ(reply.body(), c.echoed_body);
        }
    }
}

// Authorization and Cookie headers from the caller, and basic credentials from set_auth, must
// reach a same-origin redirect target but be dropped at a cross-origin one, while X-Kept passes
// either way. The caller's headers object is not modified, and the basic credentials return for
// the next direct request.
TEST(HttpClient, CrossOriginRedirectDropsCredentials) {
    loopback_server server;
    for (bool cross : {false, true}) {
        SCOPED_TRACE(cross ? "cross origin" : "same origin");
        const std::string target = cross ? server.other_url("/echo") : server.url("/echo");
        client c = make_client();
        headers h;
        h.set("Authorization", "Bearer token");
        h.set("Cookie", "sid=1");
        h.set("X-Kept", "yes");
        echo_reply reply(c.get(server.url("/redirect/302?to=" + target), h));
        EXPECT_EQ(reply.header("x-kept"), "yes");
        EXPECT_EQ(reply.has_header("authorization"), !cross);
        EXPECT_EQ(reply.header("cookie").find("sid=1") != std::string::npos, !cross);
        EXPECT_EQ(h.get("Authorization"), "Bearer token"); // the caller's set is untouched

        client basic = make_client();
        basic.set_auth(kest::net::http::auth_kind::basic, "user", "password");
        headers none;
        echo_reply second(basic.get(server.url("/redirect/307?to=" + target), none));
        EXPECT_EQ(second.has_header("authorization"), !cross);
        // The credentials are back for the next request.
        EXPECT_TRUE(
            echo_reply(basic.get(server.other_url("/echo"), none)).has_header("authorization"));
    }
}

// The output file starts with 0 or 1000 pattern bytes, and writing begins at its end. After each
// redirect route it must hold exactly the 5000 pattern bytes, with nothing left of the redirect
// replies' own bodies, whether gzip-encoded or not.
TEST(HttpClient, RedirectBodiesAreCutOutOfTheOutputFile) {
    loopback_server server;
    for (const char* route : {"/redirect/302", "/redirect-gzip/302", "/redirect/307"}) {
        for (std::size_t held : {std::size_t{0}, std::size_t{1000}}) {
            SCOPED_TRACE(std::string(route) + " held " + std::to_string(held));
            const std::string path = temp_path("redirect_cut");
            write_file(path, pattern(0, held));
            std::FILE* out = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(out, nullptr);
            std::fseek(out, 0, SEEK_END);
            client c = make_client();
            headers h;
            EXPECT_EQ(c.perform(http_method::get, h,
                                server.url(std::string(route) + "?to=/file/5000"), "", 0, 0, out),
                      CURLE_OK);
            std::fclose(out);
            const std::string got = read_file(path);
            EXPECT_EQ(got.size(), 5000u);
            EXPECT_TRUE(got == pattern(0, 5000));
            std::remove(path.c_str());
        }
    }
    // A 303's final reply goes to the body; the file stays as it was.
    const std::string path = temp_path("redirect_303");
    write_file(path, "kept");
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    std::fseek(out, 0, SEEK_END);
    client c = make_client();
    headers h;
    EXPECT_EQ(c.perform(http_method::get, h, server.url("/redirect/303?to=/echo"), "", 0, 0, out),
              0);
    std::fclose(out);
    EXPECT_EQ(read_file(path), "kept");
    EXPECT_EQ(echo_reply(c.body()).method(), "GET");
    std::remove(path.c_str());
}

// End 0 means the end of the file. A range starting at 0 sends no Content-Range, while a later
// start sends "bytes start-last/total" with total taken from end or from the file size. For
// example, 100 to 200 sends bytes 100 to 199, which is 100 bytes, labelled "/200", and 400 to 0
// sends 600 bytes labelled "/1000".
TEST(HttpClient, RangedUploads) {
    loopback_server server;
    const std::string path = temp_path("upload");
    const std::string data = pattern(0, 1000);
    write_file(path, data);
    const struct {
        std::int64_t start, end;
        std::size_t from, count;
        const char* content_range;
    } cases[] = {
        {0, 0, 0, 1000, ""},
        {100, 200, 100, 100, "bytes 100-199/200"},
        {0, 300, 0, 300, ""},
        {400, 0, 400, 600, "bytes 400-999/1000"},
    };
    for (const auto& r : cases) {
        SCOPED_TRACE(std::to_string(r.start) + "-" + std::to_string(r.end));
        client c = make_client();
        headers h;
        // These hold the last values the upload progress callback reported.
        std::uint64_t last_total = 0, last_done = 0;
        c.set_upload_progress([&](std::uint64_t total, std::uint64_t done) {
            last_total = total;
            last_done = done;
        });
        echo_reply reply(c.put_file(server.url("/echo"), path, h, r.start, r.end));
        EXPECT_EQ(reply.method(), "PUT");
        EXPECT_EQ(reply.body_length(), r.count);
        EXPECT_EQ(reply.body_sha256(), sha256_hex(data.substr(r.from, r.count)));
        EXPECT_EQ(reply.header("content-range"), r.content_range);
        // Progress reports positions in the whole file.
        EXPECT_EQ(last_done, r.from + r.count);
        EXPECT_EQ(last_total, r.from + r.count);
    }
    // A start at or past the end sends nothing.
    for (std::int64_t start : {200, 300}) {
        client c = make_client();
        headers h;
        std::size_t sent = 0;
        c.set_upload_progress([&](std::uint64_t, std::uint64_t done) { sent = done; });
        const int result =
            c.perform(http_method::put_file, h, server.url("/echo"), path, start, 200, nullptr);
        if (result == CURLE_OK) {
            EXPECT_EQ(echo_reply(c.body()).body_length(), 0);
        }
        EXPECT_LE(sent, static_cast<std::size_t>(start));
    }
    // A file that cannot be opened goes without a body.
    client c = make_client();
    headers h;
    // The missing file is not an error: the PUT goes out with an empty body.
    EXPECT_EQ(echo_reply(c.put_file(server.url("/echo"), path + ".missing", h)).body_length(), 0);
    std::remove(path.c_str());
}

// download creates a missing file, or continues an existing one with a ranged request that gets
// 206. After a break-off it asks again, and downloaded_size reports the full 5000 bytes.
TEST(HttpClient, DownloadsResumeAndAppend) {
    loopback_server server;
    headers h;
    const std::string path = temp_path("download");
    std::remove(path.c_str());
    client c = make_client();
    c.download(path, server.url("/file/5000"), h); // a missing file is created
    EXPECT_EQ(read_file(path), pattern(0, 5000));
    EXPECT_EQ(c.downloaded_size(), 5000);

    write_file(path, pattern(0, 1000)); // an existing file asks for the rest
    c.download(path, server.url("/file/5000"), h);
    EXPECT_EQ(read_file(path), pattern(0, 5000));
    EXPECT_EQ(c.response_code(), 206);

    // A server that breaks off but takes ranges is asked again until done.
    std::remove(path.c_str());
    // The /broken route is requested with chunk=700, and the client keeps asking until all 5000
    // bytes have arrived.
    c.download(path, server.url("/broken/5000?chunk=700"), h);
    EXPECT_EQ(read_file(path), pattern(0, 5000));
    EXPECT_EQ(c.downloaded_size(), 5000);

    // Without range support a resume fails and the file keeps what it had.
    write_file(path, pattern(0, 1000));
    // A resume against a server without range support throws with a nonzero code, and the file
    // keeps its first 1000 bytes.
    try {
        c.download(path, server.url("/norange/5000"), h);
        ADD_FAILURE() << "no failure";
    } catch (const kest::net::http::exception& e) {
        EXPECT_NE(e.code(), 0);
    }
    EXPECT_EQ(read_file(path), pattern(0, 1000));
    std::remove(path.c_str());

    // download_code returns the curl code where download would throw. A target inside a missing
    // directory gives CURLE_FAILED_INIT in both forms, and the exception message is curl's text
    // for that code.
    EXPECT_EQ(c.download_code(temp_path("missing-dir") + "/file", http_method::get, h,
                              server.url("/file/10"), ""),
              CURLE_FAILED_INIT);
    try {
        c.download(temp_path("missing-dir") + "/file", server.url("/file/10"), h);
        ADD_FAILURE() << "no failure";
    } catch (const kest::net::http::exception& e) {
        EXPECT_EQ(e.code(), CURLE_FAILED_INIT);
        EXPECT_STREQ(e.what(), "Failed initialization");
    }
}

// Cookies set by one reply are sent back on the client's next request, both a and b.
TEST(HttpClient, CookiesFromRepliesGoBackToTheServer) {
    loopback_server server;
    client c = make_client();
    headers h;
    c.get(server.url("/set-cookie?a=1&b=2"), h);
    const std::string sent = echo_reply(c.get(server.url("/echo"), h)).header("cookie");
    EXPECT_NE(sent.find("a=1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("b=2"), std::string::npos) << sent;
}

// An exception thrown from the progress callback ends the transfer and reaches the caller
// unchanged. After an empty function replaces the callback, the client still works. An abort check
// that returns true ends the request with CURLE_ABORTED_BY_CALLBACK.
TEST(HttpClient, ExceptionsFromCallablesAbortAndPassThrough) {
    loopback_server server;
    client c = make_client();
    headers h;
    c.set_download_progress([](std::uint64_t, std::uint64_t) { throw std::runtime_error("stop"); });
    EXPECT_THROW(c.get(server.url("/file/100000"), h), std::runtime_error);
    c.set_download_progress({});
    EXPECT_EQ(c.get(server.url("/file/10"), h), pattern(0, 10)); // still usable

    c.set_abort_check([] { return true; });
    try {
        c.get(server.url("/file/100000"), h);
        ADD_FAILURE() << "no failure";
    } catch (const kest::net::http::exception& e) {
        EXPECT_EQ(e.code(), CURLE_ABORTED_BY_CALLBACK);
    }
}

// effective_url follows redirects even on a client built with following off, then turns the
// setting back off, also after a failed request to an unreachable port.
TEST(HttpClient, EffectiveUrlFollowsAndRestoresTheSetting) {
    loopback_server server;
    client c = make_client(false);
    headers h;
    EXPECT_EQ(c.effective_url(server.url("/redirect/302?to=/echo"), h), server.url("/echo"));
    EXPECT_FALSE(c.follow_redirects());
    EXPECT_EQ(c.effective_url(server.url("/echo"), h), server.url("/echo"));
    EXPECT_THROW(c.effective_url("http://127.0.0.1:1/", h), kest::net::http::exception);
    EXPECT_FALSE(c.follow_redirects());
}

// Passing true makes the server speak TLS; the certificate must be refused with
// CURLE_PEER_FAILED_VERIFICATION, both with and without the tls12 flag.
TEST(HttpClient, SelfSignedServerIsRefused) {
    loopback_server server(true);
    for (bool tls12 : {false, true}) {
        client c("", "", true, true, false, tls12);
        headers h;
        EXPECT_EQ(c.perform(http_method::get, h, server.tls_url("/echo"), "", 0, 0, nullptr),
                  CURLE_PEER_FAILED_VERIFICATION);
    }
}

TEST(HttpTrace, VerboseRequestLeaksNoSecret) {
    kest_test::loopback_server server;
    const std::string path = kest_test::temp_path("trace");
    // stderr is flushed before each swap of descriptor 2, so buffered output lands on the stream
    // it was written for.
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::fopen(path.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), 2);
    {
        kest::net::http::client c("", "", true, true, true, false);
        kest::net::http::headers h;
        h.set("Authorization", "Bearer SECRET-HEADER");
        c.post(server.url("/login"), "client_secret=SECRET-BODY&refresh_token=SECRET-REFRESH", h);
        c.get(server.url("/echo"), h); // sends the session cookie back
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    const std::string trace = kest_test::read_file(path);
    std::remove(path.c_str());
    // The trace must show the request line and redacted Authorization and Set-Cookie lines, and
    // must not contain "SECRET" anywhere, not even from the body or the echoed session cookie.
    EXPECT_NE(trace.find("> POST /login"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Authorization: [redacted]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Set-Cookie: [redacted]"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("SECRET"), std::string::npos) << trace;
}

} // namespace
