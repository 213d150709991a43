#include "kest/net/http/url.h"
#include "python_reference.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using kest::net::http::url;

namespace {

struct Parsed {
    std::string text;
    std::string scheme, user, password, host;
    unsigned port_field;
    std::string path, query, fragment, str;
};

TEST(Url, ParseAndPrintTable) {
    const std::vector<Parsed> cases = {
        {"HTTP://User:p%40ss@WWW.Example.COM:8080/a/./b/../c?q=%41%20b#Frag", "http", "User",
         "p@ss", "www.example.com", 8080, "/a/c", "q=A%20b", "Frag",
         "http://User:p%40ss@www.example.com:8080/a/c?q=A%20b#Frag"},
        {"http://example.com", "http", "", "", "example.com", 0, "/", "", "",
         "http://example.com/"},
        {"example.com/x", "", "", "", "", 0, "/example.com/x", "", "", "/example.com/x"},
        {"http://[::1]:8443/p", "http", "", "", "[::1]", 8443, "/p", "", "", "http://[::1]:8443/p"},
        // The authority ends where a query or fragment begins.
        {"http://example.com?a=1", "http", "", "", "example.com", 0, "/", "a=1", "",
         "http://example.com/?a=1"},
        {"http://example.com#top", "http", "", "", "example.com", 0, "/", "", "top",
         "http://example.com/#top"},
        {"http://h:81?x#y", "http", "", "", "h", 81, "/", "x", "y", "http://h:81/?x#y"},
        {"http://h/a+b%20c?v=a+b", "http", "", "", "h", 0, "/a+b c", "v=a%2Bb", "",
         "http://h/a%2Bb%20c?v=a%2Bb"},
        {"http://h/?b=1&B=2&a=3", "http", "", "", "h", 0, "/", "B=2&a=3&b=1", "",
         "http://h/?B=2&a=3&b=1"},
        {"http://h:65536/", "http", "", "", "h", 65535, "/", "", "", "http://h:65535/"},
        {"http://h:8080x/", "http", "", "", "h", 8080, "/", "", "", "http://h:8080/"},
        {"http://h:/", "http", "", "", "h", 0, "/", "", "", "http://h/"},
        {"http://[::1]x9/", "http", "", "", "[::1]", 9, "/", "", "", "http://[::1]:9/"},
        {"http://[::1/", "http", "", "", "[::1", 0, "/", "", "", "http://[::1/"},
        {"ftp://a@h/", "ftp", "a", "", "h", 0, "/", "", "", "ftp://a@h/"},
        {"ftp://a:@h/", "ftp", "a", "", "h", 0, "/", "", "", "ftp://a@h/"},
        {"ftp://:pw@h/", "ftp", "", "pw", "h", 0, "/", "", "", "ftp://h/"},
        {"http://%zz@h/%41%", "http", "zz", "", "h", 0, "/A", "", "", "http://zz@h/A"},
        {"://host/p", "", "", "", "host", 0, "/p", "", "", "/p"},
        {"http://h/a/../../b/", "http", "", "", "h", 0, "/b/", "", "", "http://h/b/"},
        {"http://h/x##y", "http", "", "", "h", 0, "/x", "", "y", "http://h/x#y"},
        {"", "", "", "", "", 0, "/", "", "", "/"},
    };
    for (const auto& c : cases) {
        const url u(c.text.c_str());
        EXPECT_EQ(u.scheme().str(), c.scheme) << c.text;
        EXPECT_EQ(u.user().str(), c.user) << c.text;
        EXPECT_EQ(u.password().str(), c.password) << c.text;
        EXPECT_EQ(u.host().str(), c.host) << c.text;
        EXPECT_EQ(u.port_text().str(), std::to_string(c.port_field)) << c.text;
        EXPECT_EQ(u.path().str(), c.path) << c.text;
        EXPECT_EQ(u.query_string().str(), c.query) << c.text;
        EXPECT_EQ(u.fragment().str(), c.fragment) << c.text;
        EXPECT_EQ(u.str().str(), c.str) << c.text;
    }
}

TEST(Url, DefaultsPortsAndHosts) {
    const url empty;
    EXPECT_EQ(empty.path(), "/");
    EXPECT_EQ(empty.str(), "/");
    EXPECT_EQ(empty.port(), 0);
    EXPECT_EQ(empty.effective_host(), ".local");

    EXPECT_EQ(url("http://h/").port(), 80);
    EXPECT_EQ(url("HTTPS://h/").port(), 443);
    EXPECT_EQ(url("ftp://h/").port(), 21);
    EXPECT_EQ(url("gopher://h/").port(), 0);
    EXPECT_EQ(url("https://h:8443/").port(), 8443);

    EXPECT_EQ(url("http://a.b/").effective_host(), "a.b");
    EXPECT_EQ(url("http://intranet/").effective_host(), "intranet.local");
    EXPECT_EQ(url("http://LocalHost/").effective_host(), "localhost");

    const url u("http://u:p@h:81/d/f?k=v#x");
    EXPECT_EQ(u.path(false), "d/f");
    EXPECT_EQ(u.request_target(false), "d/f?k=v#x");
    EXPECT_EQ(u.request_target(), "/d/f?k=v#x");
    EXPECT_EQ(u.userinfo(), "u:p");
    EXPECT_EQ(u.host_port(), "h:81");
    EXPECT_EQ(u.authority(), "u:p@h:81");
    EXPECT_EQ(u.query().get(kest::string("k")), "v");
}

TEST(Url, Setters) {
    url u;
    u.set_scheme(kest::string("HtTp"));
    u.set_host(kest::string("EXAMPLE.org"));
    u.set_port(kest::string("8080"));
    u.set_user(kest::string("a b"));
    u.set_password(kest::string("@"));
    u.set_path(kest::string("x/../../y/./z"));
    u.set_fragment(kest::string("##f"));
    u.set_query(kest::string("?b=2&a=1"));
    EXPECT_EQ(u.str(), "http://a%20b:%40@example.org:8080/y/z?a=1&b=2#%23f");
    EXPECT_EQ(u.fragment(), "#f");
    kest::net::http::form q;
    q.set(kest::string("only"), kest::string("1"));
    u.set_query(q);
    EXPECT_EQ(u.query_string(), "only=1");
    u.set_port(kest::string("none"));
    EXPECT_EQ(u.port_text(), "0");
    u.set_host_port(kest::string("[FE80::1]:99"));
    EXPECT_EQ(u.host(), "[fe80::1]");
    EXPECT_EQ(u.host_port(), "[fe80::1]:99");
    u.set_authority(kest::string("x:y@H2"));
    EXPECT_EQ(u.authority(), "x:y@h2");
    u.set_target(kest::string("p?"));
    EXPECT_EQ(u.request_target(), "/p");
}

TEST(Url, ResolveTable) {
    struct Case {
        std::string reference, expected;
    };
    const std::vector<Case> cases = {
        {"?q=2", "http://h/dir/?q=2"},
        {"#frag", "http://h/dir/#frag"},
        {"", "http://h/dir/"},
        {"other", "http://h/dir/other"},
        {"../up", "http://h/up"},
        {"../../../up", "http://h/up"},
        {"/abs?z", "http://h/abs?z"},
        {"sub/./x/..", "http://h/dir/sub/"},
        {"https://other/n", "https://other/n"},
        {"other.com/path", "http://h/dir/other.com/path"},
    };
    for (const auto& c : cases) {
        url u("http://h/dir/file?x=1#f");
        u = kest::string(c.reference);
        EXPECT_EQ(u.str().str(), c.expected) << c.reference;
    }
    url u("http://h/a");
    u.resolve(kest::string("b"));
    EXPECT_EQ(u.path(), "/b");
    u.merge_path(kest::string(""));
    EXPECT_EQ(u.path(), "/");
}

// Ordinary URLs taken apart as Python's urllib.parse.urlsplit does it.
TEST(Url, PartsAgreeWithPythonUrlsplit) {
    const std::vector<std::string> urls = {
        "http://example.com/",
        "https://User:Secret@Example.COM:8443/a/b%20c?x=1#frag",
        "http://example.com?query=1",
        "http://example.com#only",
        "ftp://anon@files.example.org/pub/file.txt",
        "http://[2001:db8::1]:8080/index.html",
        "http://h/%7Euser/",
        "http://127.0.0.1:631/printers",
    };
    std::string script = "import sys, urllib.parse as u\nfor s in sys.argv[1:]:\n"
                         "    p = u.urlsplit(s)\n"
                         "    host = p.netloc.rpartition('@')[2].lower()\n"
                         "    host = host[:host.rfind(']') + 1] if host.startswith('[') else "
                         "host.split(':')[0]\n"
                         "    print('|'.join([p.scheme, u.unquote(p.username or ''), "
                         "u.unquote(p.password or ''), host, str(p.port or 0), "
                         "u.unquote(p.path) or '/', u.unquote(p.fragment)]))\n";
    std::istringstream lines(kest_test::python_output(script, urls));
    for (const auto& s : urls) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << s;
        const url parsed(s.c_str());
        const std::string ours = parsed.scheme().str() + "|" + parsed.user().str() + "|" +
                                 parsed.password().str() + "|" + parsed.host().str() + "|" +
                                 parsed.port_text().str() + "|" + parsed.path().str() + "|" +
                                 parsed.fragment().str();
        EXPECT_EQ(ours, line) << s;
    }
}

} // namespace
