#include "kest/net/http/trace.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using kest::net::http::trace_text;

TEST(HttpTrace, SecretHeaderValuesAreReplaced) {
    const std::string out = trace_text(
        CURLINFO_HEADER_OUT, "POST /token HTTP/1.1\r\nHost: x\r\nauthorization: Bearer abc\r\n"
                             "Proxy-Authorization: Basic def\r\nCOOKIE: a=b\r\n\r\n");
    EXPECT_EQ(out, "> POST /token HTTP/1.1\n> Host: x\n> authorization: [redacted]\n"
                   "> Proxy-Authorization: [redacted]\n> COOKIE: [redacted]\n> \n");
    EXPECT_EQ(trace_text(CURLINFO_HEADER_IN, "Set-Cookie: s=1; Path=/\r\n"),
              "< Set-Cookie: [redacted]\n");
    EXPECT_EQ(trace_text(CURLINFO_HEADER_IN, "X-Cookie-Note: 1\r\n"), "< X-Cookie-Note: 1\n");
    EXPECT_EQ(trace_text(CURLINFO_TEXT, "Connected"), "* Connected\n");
    for (curl_infotype kind :
         {CURLINFO_DATA_IN, CURLINFO_DATA_OUT, CURLINFO_SSL_DATA_IN, CURLINFO_SSL_DATA_OUT})
        EXPECT_EQ(trace_text(kind, "client_secret=abc"), "");
}

} // namespace
