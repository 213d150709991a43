#include "kest/net/http/form.h"
#include "python_reference.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using kest::net::http::form;

namespace {

std::map<std::string, std::string> pairs(const form& f) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : f.map())
        out.emplace(k.str(), v.str());
    return out;
}

TEST(Form, ParseTable) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> cases = {
        {"?a=1&b=2#frag", {{"a", "1"}, {"b", "2"}}},
        {"a=1&amp;b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=1&&b=2", {{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"a=1&", {{"a", "1"}}},
        {"=x", {}},
        {"=x&b=1", {{"", "x"}, {"b", "1"}}},
        {"k=a=b", {{"k", "a=b"}}},
        {"k", {{"k", ""}}},
        {"p=%41%2x%4", {{"p", "A%2x%4"}}},
        {"q=a+b", {{"q", "a+b"}}},
        {"a=1&a=2", {{"a", "2"}}},
        {"%", {{"%", ""}}},
        {"x=%4", {{"x", "%4"}}},
        {"x=%zz&y=%7e%7E", {{"x", "%zz"}, {"y", "~~"}}},
        {"??a=1", {{"?a", "1"}}},
        {"", {}},
        {"#a=1", {}},
        {"a=%00b", {{"a", std::string("\0b", 2)}}},
    };
    for (const auto& c : cases) {
        form f;
        f.set(kest::string("stale"), kest::string("x"));
        f.parse(kest::string(c.text));
        EXPECT_EQ(pairs(f), c.expected) << c.text;
        EXPECT_EQ(pairs(form(kest::string(c.text))), c.expected) << c.text;
    }
}

TEST(Form, QueryStringOrderAndEncoding) {
    form f;
    f.set(kest::string("b"), kest::string());
    f.set(kest::string("a"), kest::string("x y"));
    f.set(kest::string("Z"), kest::string("1+2/3"));
    EXPECT_EQ(f.query_string(), "Z=1%2B2%2F3&a=x%20y&b");
    EXPECT_EQ(form().query_string(), "");
}

// Every byte value, as a key and as a value, against Python's quote() with no
// safe characters; parsing the text gives the pairs back.
TEST(Form, QueryStringMatchesPythonQuote) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    form f;
    f.set(kest::string(all), kest::string(all));
    const std::string expected = kest_test::python_output(
        "import sys, urllib.parse as u\n"
        "b = bytes(range(256))\n"
        "sys.stdout.write(u.quote(b, safe='') + '=' + u.quote(b, safe=''))\n");
    EXPECT_EQ(f.query_string().str(), expected);
    EXPECT_EQ(form(f.query_string()), f);
}

TEST(Form, AccessorsLeaveFormAlone) {
    form f(kest::string("a=1&b=2"));
    EXPECT_EQ(f.get(kest::string("missing")), "");
    EXPECT_EQ(f.count(kest::string("missing")), 0u);
    EXPECT_EQ(f.map().size(), 2u);
    EXPECT_EQ(f.count(kest::string("a")), 1u);
    f.erase(kest::string("a"));
    f.erase(kest::string("absent"));
    EXPECT_EQ(pairs(f), (std::map<std::string, std::string>{{"b", "2"}}));
    form copy = f;
    copy.set(kest::string("b"), kest::string("3"));
    EXPECT_EQ(f.get(kest::string("b")), "2");
    f.clear();
    EXPECT_TRUE(f.empty());
}

TEST(Form, HiddenInputs) {
    form f;
    f.set(kest::string("n\"&"), kest::string("<v'>"));
    f.set(kest::string("e"), kest::string());
    EXPECT_EQ(f.hidden_inputs(kest::string("["), kest::string("]\n")),
              "[<input type=\"hidden\" name=\"e\" />]\n"
              "[<input type=\"hidden\" name=\"n&quot;&amp;\" value=\"&lt;v&apos;&gt;\" />]\n");
    EXPECT_EQ(form().hidden_inputs(kest::string("a"), kest::string("b")), "");
}

} // namespace
