/*
 * Tests the checks a single cookie record makes on itself. These cover whether its domain is
 * acceptable and valid, whether it matches a host or URL, and when it expires by the test clock.
 * They also cover how identity and update work and how the value and path setters normalise input.
 * Each case builds a cookie with make(), which fixes every other field, so only the field under
 * test decides the outcome.
 */
#include "kest/net/http/cookie.h"
#include "test_clock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kest::net::http::cookie;
using kest::net::http::url;

namespace {

cookie make(const char* domain, const char* path = "/", const char* name = "n") {
    cookie c;
    c.set_version(0);
    c.set_expires(0);
    c.set_secure(false);
    c.set_script_visible(true);
    c.set_domain(kest::istring(domain));
    c.set_path(kest::string(path));
    c.set_name(kest::istring(name));
    c.set_value(kest::string("v"));
    return c;
}

TEST(CookieRecord, DomainAcceptability) {
    struct Case {
        const char* domain;
        bool acceptable, valid;
    };
    // acceptable and valid agree except for "a.b", which is acceptable but not valid. Addresses
    // and bracketed IPv6 pass, and so do localhost and .local names in any case. A lone ".com",
    // empty labels, a trailing dot, "1.2.3" and other single-label names fail.
    const std::vector<Case> cases = {
        {"", false, false},
        {"1.2.3.4", true, true},
        {"1.2.3", false, false},
        {"[::1]", true, true},
        {".com", false, false},
        {"localhost", true, true},
        {".local", true, true},
        {".localhost", true, true},
        {"LOCALHOST", true, true},
        {"a..b.com", false, false},
        {"example.com.", false, false},
        {"a.b", true, false},
        {"ab.c", true, true},
        {"x", false, false},
        {"example", false, false},
        {".example.com", true, true},
    };
    for (const auto& c : cases) {
        const cookie k = make(c.domain);
        EXPECT_EQ(k.domain_acceptable(), c.acceptable) << c.domain;
        EXPECT_EQ(k.domain_valid(), c.valid) << c.domain;
        EXPECT_EQ(k.is_valid(), c.valid) << c.domain;
    }
    // A path of "nopath" makes is_valid false even though the domain passes.
    EXPECT_FALSE(make("example.com", "nopath").is_valid());
}

TEST(CookieRecord, DomainMatch) {
    struct Case {
        const char* domain;
        const char* host;
        bool match;
    };
    // With a leading dot, the domain matches the bare remainder and any host ending in the dotted
    // remainder. Without the dot it matches only the identical host. Case is ignored on both
    // sides.
    const std::vector<Case> cases = {
        {".b.c", "b.c", true},
        {".b.c", "a.b.c", true},
        {".b.c", "xb.c", false},
        {"b.c", "a.b.c", false},
        {"B.C", "b.c", true},
        {".B.C", "A.b.c", true},
        {"a.b.c", "x.a.b.c", false},
        {".b.c", "", false},
        // An address matches only itself, never a dotted suffix of it.
        {".0.0.1", "127.0.0.1", false},
        {".127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.1", true},
        {".0.1", "10.0.0.1", false},
        {".1].local", "[::1].local", false},
        {"[::1].local", "[::1].local", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make(c.domain).domain_match(kest::istring(c.host)), c.match)
            << c.domain << " / " << c.host;
}

using CookieExpiry = kest_test::CookieClock;

TEST_F(CookieExpiry, ExpiresAfterItsSecond) {
    cookie c = make(".example.com");
    const url target("http://www.example.com/");
    EXPECT_FALSE(c.is_expired());
    // is_expired is false for the expiry 0 that make() sets and for an expiry equal to the current
    // second; advance(1) makes it true.
    c.set_expires(start);
    EXPECT_FALSE(c.is_expired());
    EXPECT_TRUE(c.matches(target));
    EXPECT_TRUE(c.matches_live(target));
    advance(1);
    EXPECT_TRUE(c.is_expired());
    EXPECT_FALSE(c.matches(target));
    EXPECT_FALSE(c.matches_live(target));
}

TEST(CookieRecord, UrlMatching) {
    cookie secure = make(".example.com");
    secure.set_secure(true);
    // A secure cookie needs https, and the scheme may be spelled in any case.
    EXPECT_TRUE(secure.matches(url("HTTPS://www.example.com/")));
    EXPECT_TRUE(secure.matches(url("https://www.example.com/")));
    EXPECT_FALSE(secure.matches(url("http://www.example.com/")));

    cookie ported = make(".example.com");
    ported.set_ports({8080});
    EXPECT_TRUE(ported.matches(url("http://example.com:8080/")));
    // A port list restricts matching, and the default http port is not 8080.
    EXPECT_FALSE(ported.matches(url("http://example.com/")));

    const cookie pathy = make("example.com", "/ab");
    EXPECT_TRUE(pathy.matches(url("http://example.com/ab")));
    // The path matches as a plain prefix, so /ab also covers /abc/d but not /a.
    EXPECT_TRUE(pathy.matches(url("http://example.com/abc/d")));
    EXPECT_FALSE(pathy.matches(url("http://example.com/a")));
    EXPECT_FALSE(pathy.matches(url("http://other.com/ab")));

    const cookie local = make(".local");
    // .local matches a single-label host, and localhost ignores both case and port.
    EXPECT_TRUE(local.matches(url("http://intranet/")));
    EXPECT_TRUE(make("localhost").matches(url("http://LOCALHOST:3000/x")));
}

TEST(CookieRecord, IdentityAndUpdate) {
    cookie a = make(".Example.COM", "/p", "SID");
    cookie b = make("example.com", "/p", "sid");
    b.set_value(kest::string("new"));
    b.set_secure(true);
    // Identity ignores case and a leading dot in the domain, and case in the name, but the case of
    // the path counts; the value and the secure flag play no part.
    EXPECT_TRUE(a.same_identity(b));
    EXPECT_FALSE(a.same_identity(make("example.com", "/P", "sid")));
    EXPECT_FALSE(a.same_identity(make("example.org", "/p", "sid")));
    // A cookie with a different identity is refused and leaves a unchanged.
    EXPECT_FALSE(a.update_from(make("example.com", "/q", "sid")));
    EXPECT_EQ(a.value(), "v");
    EXPECT_TRUE(a.update_from(b));
    EXPECT_EQ(a, b);
    // A successful update copies every field, including b's spelling of the domain and the name.
    EXPECT_EQ(a.domain().str(), "example.com");
    EXPECT_EQ(a.name().str(), "sid");
}

TEST(CookieRecord, ValueAndPathSetters) {
    struct Case {
        std::string in, out;
    };
    // Only a matching pair of outer quotes is stripped; a lone or unbalanced quote stays, and
    // inner quotes survive.
    for (const auto& c : std::vector<Case>{{"\"abc\"", "abc"},
                                           {"\"", "\""},
                                           {"\"abc", "\"abc"},
                                           {"\"\"", ""},
                                           {"plain", "plain"},
                                           {"\"a\"b\"", "a\"b"}}) {
        cookie k;
        k.set_value_unquoted(kest::string(c.in));
        EXPECT_EQ(k.value().str(), c.out) << c.in;
    }
    cookie k;
    k.set_path_attribute(kest::string());
    EXPECT_EQ(k.path(), "/");
    // The attribute setter percent-decodes and resolves dot segments, so the escaped segment and
    // the .. after it drop out and %2F becomes a slash; an empty attribute becomes /. set_path,
    // below, stores the text as given.
    k.set_path_attribute(kest::string("/a/%62/../c%2Fd"));
    EXPECT_EQ(k.path(), "/a/c/d");
    k.set_path(kest::string("/raw/../x"));
    EXPECT_EQ(k.path(), "/raw/../x");
    EXPECT_EQ(cookie().comment_url().str(), "/");
}

} // namespace
