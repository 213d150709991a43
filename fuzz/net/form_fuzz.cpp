// Form parse: the query text written back is plain ASCII and reads back as
// the same pairs (a pair with an empty key last in a text cannot, by design).

#include "fuzz_check.h"
#include "kest/net/http/form.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kest::string text(std::string(reinterpret_cast<const char*>(data), size));
    const kest::net::http::form parsed(text);
    const kest::string query = parsed.query_string();
    FUZZ_CHECK(printable(query.str()));
    if (parsed.count(kest::string()) == 0)
        FUZZ_CHECK(kest::net::http::form(query) == parsed);
    (void)parsed.hidden_inputs(kest::string("<p>"), kest::string("</p>"));
    return 0;
}
