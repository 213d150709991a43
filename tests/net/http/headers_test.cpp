#include "kest/net/http/headers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kest::net::http::headers;

namespace {

std::vector<std::string> lines(const curl_slist* list) {
    std::vector<std::string> out;
    for (; list != nullptr; list = list->next)
        out.emplace_back(list->data);
    return out;
}

TEST(Headers, NamesIgnoreCaseAndKeepFirstSpelling) {
    headers h;
    h.set(kest::istring("Content-Type"), kest::string("text/plain"));
    h.set(kest::istring("CONTENT-type"), kest::string("application/json"));
    h.set(kest::istring("accept"), kest::string("*/*"));
    h.set(kest::istring("X-B"), kest::string("2"));
    h.set(kest::istring("x-a"), kest::string("1"));
    EXPECT_EQ(h.map().size(), 4u);
    EXPECT_TRUE(h.has(kest::istring("content-type")));
    EXPECT_EQ(h.get(kest::istring("CONTENT-TYPE")), "application/json");
    EXPECT_EQ(h.get(kest::istring("Missing")), "");
    EXPECT_FALSE(h.has(kest::istring("Missing")));
    EXPECT_EQ(h.map().size(), 4u);
    EXPECT_EQ(h.str(), "accept: */*\r\nContent-Type: application/json\r\nx-a: 1\r\nX-B: 2\r\n");
    EXPECT_EQ(lines(h.curl_list()),
              (std::vector<std::string>{"accept: */*", "Content-Type: application/json", "x-a: 1",
                                        "X-B: 2"}));
    EXPECT_EQ(headers().str(), "");
}

TEST(Headers, EmptyPartsStayOutOfTheList) {
    headers h;
    EXPECT_EQ(h.curl_list(), nullptr);
    h.set(kest::istring("Empty"), kest::string());
    h.set(kest::istring(""), kest::string("nameless"));
    EXPECT_EQ(h.str(), ": nameless\r\nEmpty: \r\n");
    EXPECT_EQ(h.curl_list(), nullptr);
    h.set(kest::istring("Real"), kest::string("1"));
    EXPECT_EQ(lines(h.curl_list()), (std::vector<std::string>{"Real: 1"}));
}

// A name or value that could end the header line never reaches libcurl.
TEST(Headers, LineBreaksAndNulNeverReachLibcurl) {
    headers h;
    h.set(kest::istring("X-Value"), kest::string("a\r\nInjected: 1"));
    h.set(kest::istring("X-Lf"), kest::string("a\nb"));
    h.set(kest::istring("X-Cr"), kest::string("a\rb"));
    h.set(kest::istring("X-Nul"), kest::string(std::string("a\0b", 3)));
    h.set(kest::istring("X-Name\r\nInjected"), kest::string("1"));
    h.set(kest::istring("Kept"), kest::string("tab\tand spaces"));
    EXPECT_EQ(lines(h.curl_list()), (std::vector<std::string>{"Kept: tab\tand spaces"}));
    EXPECT_TRUE(h.has(kest::istring("x-value")));
}

TEST(Headers, ListIsCachedUntilAChange) {
    headers h;
    h.set(kest::istring("A"), kest::string("1"));
    curl_slist* first = h.curl_list();
    EXPECT_EQ(h.curl_list(), first);
    // Changes through the map itself are not seen.
    h.map()[kest::istring("B")] = kest::string("2");
    EXPECT_EQ(h.curl_list(), first);
    EXPECT_EQ(lines(first), (std::vector<std::string>{"A: 1"}));

    h.erase(kest::istring("absent"));
    curl_slist* rebuilt = h.curl_list();
    EXPECT_EQ(lines(rebuilt), (std::vector<std::string>{"A: 1", "B: 2"}));

    // A copy shares the cached list; changing the original leaves the copy's
    // list alive.
    headers copy = h;
    EXPECT_EQ(copy.curl_list(), rebuilt);
    h.set(kest::istring("A"), kest::string("3"));
    EXPECT_EQ(lines(h.curl_list()), (std::vector<std::string>{"A: 3", "B: 2"}));
    EXPECT_EQ(lines(copy.curl_list()), (std::vector<std::string>{"A: 1", "B: 2"}));

    headers::map_type replacement;
    replacement[kest::istring("Z")] = kest::string("9");
    h.assign(replacement);
    EXPECT_EQ(lines(h.curl_list()), (std::vector<std::string>{"Z: 9"}));
}

} // namespace
