/*
 * Tests the cookie jar. This covers storing with replacement and deletion, choosing cookies for a
 * URL, building the Cookie header text, and refusing cookies that the header or the file cannot
 * carry. Each test starts from an empty jar and the test clock. contents() renders the jar in
 * iteration order, so the expected vectors show both which cookies are present and where they sit.
 */
#include "kest/net/http/cookies.h"
#include "test_clock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kest::net::http::cookie;
using kest::net::http::cookies;
using kest::net::http::url;

namespace {

cookie make(const char* domain, const char* path, const char* name, const char* value) {
    cookie c;
    c.set_version(0);
    c.set_expires(0);
    c.set_secure(false);
    c.set_script_visible(true);
    c.set_domain(kest::istring(domain));
    c.set_path(kest::string(path));
    c.set_name(kest::istring(name));
    c.set_value(kest::string(value));
    return c;
}

std::vector<std::string> contents(cookies& jar) {
    std::vector<std::string> out;
    for (auto it = jar.begin(); it != jar.end(); ++it)
        out.push_back(it->domain().str() + it->path().str() + " " + it->name().str() + "=" +
                      it->value().str());
    return out;
}

using CookieJar = kest_test::CookieClock;

TEST_F(CookieJar, HeaderTexts) {
    cookies jar;
    const url target("http://www.example.com/a/b");
    // An empty jar yields an empty string, not a lone $Version.
    EXPECT_EQ(jar.header(target), "");

    jar.store(make(".example.com", "/", "sid", "abc"));
    EXPECT_EQ(jar.header(target), "$Version=1; sid=abc; $Path=/; $Domain=\".example.com\"");

    cookie ported = make("www.example.com", "/a", "Z", "x y");
    ported.set_ports({8080, 80});
    jar.store(ported);
    jar.store(make("www.example.com", "/", "b", "1,2"));
    jar.store(make("www.example.com", "/", "q", "say \"hi\""));
    jar.store(make("www.example.com", "/", "r", "\"quoted\""));
    jar.store(make("www.example.com", "/", "s", "semi;colon"));
    // Cookies are ordered by name ignoring case, so sid comes before Z. A value with a comma,
    // space, quote or semicolon is wrapped in quotes, and inner quotes are not escaped. A value
    // that is already quoted is left as it is. Ports are printed sorted.
    EXPECT_EQ(jar.header(target),
              "$Version=1"
              "; b=\"1,2\"; $Path=/; $Domain=\"www.example.com\""
              "; q=\"say \"hi\"\"; $Path=/; $Domain=\"www.example.com\""
              "; r=\"quoted\"; $Path=/; $Domain=\"www.example.com\""
              "; s=\"semi;colon\"; $Path=/; $Domain=\"www.example.com\""
              "; sid=abc; $Path=/; $Domain=\".example.com\""
              "; Z=\"x y\"; $Path=/a; $Domain=\"www.example.com\"; $Port=\"80,8080\"");
    EXPECT_EQ(jar.header(url("http://other.org/")), "");
}

TEST_F(CookieJar, LongestDomainThenPathWins) {
    cookies jar;
    jar.store(make(".example.com", "/", "id", "dotted"));
    jar.store(make("www.example.com", "/", "id", "host"));
    const url target("http://www.example.com/app/x");
    // Among cookies with the same name, the longer matching domain wins over the dotted one, and
    // after that the longer path wins.
    EXPECT_EQ(jar.header(target), "$Version=1; id=host; $Path=/; $Domain=\"www.example.com\"");
    jar.store(make("www.example.com", "/app", "id", "deeper"));
    EXPECT_EQ(jar.header(target), "$Version=1; id=deeper; $Path=/app; $Domain=\"www.example.com\"");
    // find accepts the name in any case and returns nullptr when no cookie matches.
    EXPECT_EQ(jar.find(target, kest::istring("ID"), false)->value(), "deeper");
    EXPECT_EQ(jar.find(target, kest::istring("absent"), false), nullptr);
}

TEST_F(CookieJar, FindKeepsEarlierAndSelectLaterAtATie) {
    cookies jar;
    jar.store(make(".example.com", "/", "t", "first"));
    jar.store(make("example.com", "/", "T", "second"));
    // The dotted and undotted domains, with the names t and T, share one identity.
    ASSERT_EQ(jar.size(), 1u); // same identity: the second replaced the first
    EXPECT_EQ(jar.begin()->value(), "second");

    // Stored cookies never tie completely; editing one in place makes a tie.
    jar.store(make("example.com", "/elsewhere", "t", "third"));
    auto it = jar.begin();
    ++it;
    // Editing through the iterator bypasses store, so two cookies now match the same URL with an
    // identical domain and path.
    it->set_path(kest::string("/"));
    const url target("http://example.com/");
    // At that tie find keeps the earlier cookie, while select and header pick the later one.
    EXPECT_EQ(jar.find(target, kest::istring("t"), false)->value(), "second");
    EXPECT_EQ(jar.select(target, false).begin()->second->value(), "third");
    EXPECT_EQ(jar.header(target), "$Version=1; t=third; $Path=/; $Domain=\"example.com\"");
}

TEST_F(CookieJar, StoreSequences) {
    cookies jar;
    jar.store(make("example.com", "/", "a", "1"));
    jar.store(make("example.com", "/x", "a", "2"));
    jar.store(make("example.com", "/", "$Version", "1"));
    jar.store(make("example.com", "/", "b", "3"));
    // A cookie named $Version is not stored, and distinct identities stay in insertion order.
    EXPECT_EQ(contents(jar), (std::vector<std::string>{"example.com/ a=1", "example.com/x a=2",
                                                       "example.com/ b=3"}));
    // Replacement keeps the place and takes the new spelling.
    jar.store(make(".EXAMPLE.com", "/", "A", "9"));
    EXPECT_EQ(contents(jar), (std::vector<std::string>{".EXAMPLE.com/ A=9", "example.com/x a=2",
                                                       "example.com/ b=3"}));
    // An empty value deletes; storing it again adds nothing.
    jar.store(make("example.com", "/", "a", ""));
    jar.store(make("example.com", "/", "a", ""));
    EXPECT_EQ(contents(jar), (std::vector<std::string>{"example.com/x a=2", "example.com/ b=3"}));
    // An expired cookie deletes too and is never added.
    cookie gone = make("example.com", "/x", "a", "late");
    // An expiry one second before start counts as expired when the cookie is stored.
    gone.set_expires(start - 1);
    jar.store(gone);
    jar.store(gone);
    EXPECT_EQ(contents(jar), (std::vector<std::string>{"example.com/ b=3"}));
}

TEST_F(CookieJar, ExpiredCookiesLeaveOnTheNextWalk) {
    cookies jar;
    cookie brief = make("example.com", "/", "brief", "1");
    brief.set_expires(start + 10);
    jar.store(brief);
    jar.store(make("example.com", "/", "stay", "1"));
    advance(11);
    // Advancing the clock removes nothing by itself, so size still counts the expired cookie.
    EXPECT_EQ(jar.size(), 2u);
    EXPECT_EQ(jar.header(url("http://other.org/")), "");
    // A header() call walks the whole jar and drops expired cookies, even when no cookie matches
    // the URL.
    EXPECT_EQ(jar.size(), 1u);
    EXPECT_EQ(contents(jar), (std::vector<std::string>{"example.com/ stay=1"}));
}

// Control bytes would end the Cookie header or a cookie-file line early.
TEST_F(CookieJar, RefusesWhatHeaderOrFileCannotCarry) {
    cookies jar;
    // A domain starting with #COOKIE_ would be read back from a file as an extension line.
    const std::vector<cookie> refused = {
        make("example.com", "/", "a", "x\r\nSet: 1"), make("example.com", "/", "a\tb", "1"),
        make("example.com", "/\n", "a", "1"),         make("exa\x7Fmple.com", "/", "a", "1"),
        make("example.com", "/", "a", "tab\there"),   make("example.com", "/", "", "nameless"),
        make("#COOKIE_example.com", "/", "a", "1"),
    };
    // The value is set after make() because a C string would stop at the NUL byte.
    cookie with_nul = make("example.com", "/", "a", "");
    with_nul.set_value(kest::string(std::string("a\0b", 3)));
    jar.store(with_nul);
    for (const auto& c : refused)
        jar.store(c);
    EXPECT_TRUE(jar.empty());

    jar.store(make("example.com", "/", "a", "kept"));
    jar.store(make("example.com", "/", "a", "evil\rvalue"));
    // A refused store leaves an existing cookie of the same identity untouched rather than
    // deleting it.
    EXPECT_EQ(contents(jar), (std::vector<std::string>{"example.com/ a=kept"}));
}

TEST_F(CookieJar, ScriptOnlyLeavesHttpOnlyOut) {
    cookies jar;
    cookie hidden = make("example.com", "/", "h", "1");
    hidden.set_script_visible(false);
    jar.store(hidden);
    jar.store(make("example.com", "/", "v", "2"));
    const url target("http://example.com/");
    // With the script-only flag, select and find skip cookies that scripts cannot see.
    EXPECT_EQ(jar.select(target, true).size(), 1u);
    EXPECT_EQ(jar.select(target, false).size(), 2u);
    EXPECT_EQ(jar.find(target, kest::istring("h"), true), nullptr);
    EXPECT_NE(jar.find(target, kest::istring("h"), false), nullptr);
    jar.clear();
    EXPECT_TRUE(jar.empty());
}

} // namespace
