#include "kest/net/http/cookie_date.h"
#include "kest/net/http/cookies.h"
#include "test_clock.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using kest::net::http::cookie;
using kest::net::http::cookies;
using kest::net::http::url;

namespace {

// domain path name=value, then the expiry relative to the test clock
// ("session", "+N", or the absolute time), version and flags.
std::string describe(const cookie& c, std::int64_t now) {
    std::string out =
        c.domain().str() + " " + c.path().str() + " " + c.name().str() + "=" + c.value().str();
    if (c.expires() == 0)
        out += " session";
    else if (c.expires() > now && c.expires() - now < 1000000000)
        out += " +" + std::to_string(c.expires() - now);
    else
        out += " @" + std::to_string(c.expires());
    out += " v" + std::to_string(c.version());
    if (c.secure())
        out += " secure";
    if (!c.script_visible())
        out += " httponly";
    for (auto port : c.ports())
        out += " :" + std::to_string(port);
    return out;
}

using SetCookie = kest_test::CookieClock;

std::vector<std::string> after(const char* request, const std::vector<std::string>& lines,
                               cookies& jar) {
    const url target(request);
    for (const auto& line : lines)
        jar.parse_set_cookie(target, kest::istring(line.c_str()));
    std::vector<std::string> out;
    for (auto it = jar.begin(); it != jar.end(); ++it)
        out.push_back(describe(*it, kest_test::fake_now));
    return out;
}

std::vector<std::string> after(const char* request, const std::vector<std::string>& lines) {
    cookies jar;
    return after(request, lines, jar);
}

TEST_F(SetCookie, LinesToJarContents) {
    struct Case {
        const char* request;
        std::vector<std::string> lines;
        std::vector<std::string> jar;
    };
    const std::vector<Case> cases = {
        {"http://www.example.com/a/b",
         {"set-cookie: a=1\r\n"},
         {"www.example.com /a/b a=1 session v0"}},
        {"http://www.example.com/a/b",
         {"SET-COOKIE2 : a=1"},
         {"www.example.com /a/ a=1 session v2"}},
        {"http://www.example.com/a/b",
         {"Set-Cookie: a=1; Version=1"},
         {"www.example.com /a a=1 session v1"}},
        {"http://www.example.com/", {"Set-Cookiex: a=1", "Set-Cookie a=1", "Cookie: a=1"}, {}},
        {"http://h.example.com/",
         {"Set-Cookie: a=1; b=2; Path=/"},
         {"h.example.com / a=1 session v0", "h.example.com / b=2 session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: a=1, b=2"},
         {"h.example.com / a=1 session v0", "h.example.com / b=2 session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: q=\"x,y;z\"; Path=/"},
         {"h.example.com / q=x,y;z session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: q=\"a=1,b=2\""},
         {"h.example.com / q=a=1 session v0", "h.example.com / b=2 session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Max-Age=100; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
         {"h.example.com / k=v +100 v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Max-Age=junk; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
         {"h.example.com / k=v session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Discard; Max-Age=100; Expires=Wed, 09 Jun 2030 10:18:14 GMT"},
         {"h.example.com / k=v session v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; expires Wed, 09 Jun 2030 10:18:14 GMT"},
         {"h.example.com / k=v +207230694 v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Expires=\"Wed, 09 Jun 2030 10:18\""},
         {"h.example.com / k=v session v0"}},
        // Max-Age beyond the clock's range saturates.
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Max-Age=99999999999999999999"},
         {"h.example.com / k=v @9223372036854775807 v0"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Max-Age=9223372036854775807"},
         {"h.example.com / k=v @9223372036854775807 v0"}},
        {"http://intranet/",
         {"Set-Cookie: k=v; Domain=intranet"},
         {".intranet.local / k=v session v0"}},
        {"http://a.example.com/",
         {"Set-Cookie: k=v; Domain=example.com"},
         {".example.com / k=v session v0"}},
        {"http://a.example.com/", {"Set-Cookie: k=v; Domain=other.com"}, {}},
        {"http://a.b.example.com/",
         {"Set-Cookie: k=v; Domain=b.example.com"},
         {}}, // two dots, version 0: one host, not this one
        {"http://a.b.example.com/",
         {"Set-Cookie: k=v; Domain=b.example.com; Version=1; Path=/"},
         {".b.example.com / k=v session v1"}},
        {"http://h.example.com/", {"Set-Cookie: k=v; Version=1"}, {}},
        {"http://h.example.com/", {"Set-Cookie: k=v; Secure"}, {}},
        {"https://h.example.com/",
         {"Set-Cookie: k=v; secure; HttpOnly"},
         {"h.example.com / k=v session v0 secure httponly"}},
        {"http://h.example.com/",
         {"Set-Cookie: k=v; Port=\"80,8080 0\""},
         {"h.example.com / k=v session v0 :80 :8080"}},
        {"http://h.example.com/", {"Set-Cookie: k=v; Port=8080"}, {}},
        {"http://h.example.com/",
         {"Set-Cookie: $Version=1; k=v"},
         {"h.example.com / k=v session v0"}},
        {"http://h.example.com/y/z",
         {"Set-Cookie: k=v; Path=/%7Ex/../y"},
         {"h.example.com /y k=v session v0"}},
        {"http://h.example.com/", {"Set-Cookie: k=v; Path=/elsewhere"}, {}},
        {"http://h.example.com/", {"Set-Cookie: =v"}, {}},
        {"http://h.example.com/",
         {"Set-Cookie: k=\"unclosed; Path=/"},
         {"h.example.com / k=\"unclosed; Path=/ session v0"}},
        // A public suffix is no domain of its own.
        {"http://www.example.co.uk/", {"Set-Cookie: k=v; Domain=.co.uk"}, {}},
        {"http://www.example.co.uk/", {"Set-Cookie: k=v; Domain=co.uk"}, {}},
        {"http://me.github.io/", {"Set-Cookie: k=v; Domain=github.io"}, {}},
        {"http://www.example.co.uk/",
         {"Set-Cookie: k=v; Domain=.example.co.uk"},
         {".example.co.uk / k=v session v0"}},
        // An address host keeps its cookies to itself.
        {"http://10.0.0.1/", {"Set-Cookie: k=v; Domain=.0.0.1"}, {}},
        {"http://10.0.0.1/", {"Set-Cookie: k=v; Domain=10.0.0.1"}, {"10.0.0.1 / k=v session v0"}},
        {"http://10.0.0.1/", {"Set-Cookie: k=v"}, {"10.0.0.1 / k=v session v0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(after(c.request, c.lines), c.jar) << c.request << " " << c.lines.front();
}

TEST_F(SetCookie, AttributesKept) {
    cookies jar;
    jar.parse_set_cookie(url("http://h.example.com/"),
                         kest::istring("Set-Cookie: k=v; Comment=\" a note \"; "
                                       "CommentURL=\"http://h.example.com/why?x=1\""));
    ASSERT_EQ(jar.size(), 1u);
    EXPECT_EQ(jar.begin()->comment(), "a note");
    EXPECT_EQ(jar.begin()->comment_url().str(), "http://h.example.com/why?x=1");
}

// A logout must log out: deleting forms remove the stored cookie.
TEST_F(SetCookie, DeletionForms) {
    const std::vector<std::string> deleting = {
        "Set-Cookie: sid=; Path=/",
        "Set-Cookie: sid=gone; Path=/; Max-Age=0",
        "Set-Cookie: sid=gone; Path=/; Max-Age=-1",
        "Set-Cookie: sid=gone; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT",
        "Set-Cookie: sid=gone; Path=/; Expires=Wed, 09 Jun 2021 10:18:14 GMT",
    };
    for (const auto& line : deleting) {
        cookies jar;
        EXPECT_EQ(after("http://h.example.com/",
                        {"Set-Cookie: sid=abc; Path=/", "Set-Cookie: keep=1"}, jar)
                      .size(),
                  2u);
        EXPECT_EQ(after("http://h.example.com/", {line}, jar),
                  (std::vector<std::string>{"h.example.com / keep=1 session v0"}))
            << line;
    }
    // Deleting needs the same identity and a line that passes the URL check.
    cookies jar;
    after("http://h.example.com/", {"Set-Cookie: sid=abc; Path=/"}, jar);
    after(
        "http://h.example.com/",
        {"Set-Cookie: sid=; Path=/; Domain=other.com", "Set-Cookie: sid=x; Path=/other; Max-Age=0"},
        jar);
    EXPECT_EQ(jar.size(), 1u);
}

TEST_F(SetCookie, MaxAgeCountsFromTheClock) {
    cookies jar;
    after("http://h.example.com/", {"Set-Cookie: k=v; Max-Age=5"}, jar);
    const url target("http://h.example.com/");
    EXPECT_EQ(jar.header(target), "$Version=1; k=v; $Path=/; $Domain=\"h.example.com\"");
    advance(5);
    EXPECT_NE(jar.header(target), "");
    advance(1);
    EXPECT_EQ(jar.header(target), "");
    EXPECT_TRUE(jar.empty());
}

} // namespace
