// URL parse, resolve and print: the printed text is always plain ASCII
// without blanks, so libcurl and the Cookie code see the same URL.

#include "fuzz_check.h"
#include "kest/net/http/url.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const kest::string base(input.substr(0, cut));
    const kest::string reference(cut == std::string::npos ? std::string() : input.substr(cut + 1));

    kest::net::http::url u(base);
    const kest::string printed = u.str();
    FUZZ_CHECK(printable(printed.str()) && printed.find(' ') == kest::string::npos);
    FUZZ_CHECK(!u.path().empty() && u.path()[0] == '/');
    // The printed URL names the same host, port and path.
    const kest::net::http::url again(printed);
    // Hosts holding ':', '[' or ']' are written unescaped by design.
    if (!u.scheme().empty() && !u.host().empty() &&
        u.host().find_first_of(":[]") == kest::istring::npos) {
        FUZZ_CHECK(again.host() == u.host());
        FUZZ_CHECK(again.port() == u.port());
    }
    FUZZ_CHECK(again.path() == u.path());
    (void)u.effective_host();
    (void)u.request_target(false);

    u = reference;
    FUZZ_CHECK(printable(u.str().str()));
    FUZZ_CHECK(!u.path().empty() && u.path()[0] == '/');
    return 0;
}
