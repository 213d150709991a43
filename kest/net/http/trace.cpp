/*
 * Formats libcurl's debug output as text for stderr: informational text prefixed with "* ",
 * outgoing header lines with "> " and incoming ones with "< ". The values of credential and cookie
 * headers are replaced by trace_redacted, and bodies and every other kind are dropped.
 * trace_callback is the CURLOPT_DEBUGFUNCTION-style entry point that feeds trace_text.
 */
#include "kest/net/http/trace.h"

#include <array>

namespace kest::net::http {
namespace {

// Only the text is lower-cased, so every prefix must already be lower case, as every entry of
// secret_headers is.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Header names whose values are credentials or session state.
constexpr std::array<std::string_view, 4> secret_headers = {
    "authorization:", "proxy-authorization:", "cookie:", "set-cookie:"};

// Splits on LF and drops one trailing CR. The blank line that ends a header block still prints as
// a bare prefix; empty data prints nothing.
void append_header_lines(std::string& out, std::string_view prefix, std::string_view data) {
    while (!data.empty()) {
        std::size_t end = data.find('\n');
        std::string_view line = data.substr(0, end == std::string_view::npos ? data.size() : end);
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out += prefix;
        bool secret = false;
        for (std::string_view name : secret_headers) {
            if (starts_with_nocase(line, name)) {
                // The name is copied as sent, with its original case and its colon, and the value
                // is replaced, as in "Cookie: " followed by trace_redacted.
                out.append(line.substr(0, name.size()));
                out.push_back(' ');
                out += trace_redacted;
                secret = true;
                break;
            }
        }
        if (!secret)
            out.append(line);
        out.push_back('\n');
    }
}

} // namespace

std::string trace_text(curl_infotype kind, std::string_view data) {
    std::string out;
    switch (kind) {
    case CURLINFO_TEXT:
        out = "* ";
        out.append(data);
        // out always holds "* ", so back() is valid even for empty data.
        if (out.back() != '\n')
            out.push_back('\n');
        break;
    case CURLINFO_HEADER_OUT:
        append_header_lines(out, "> ", data);
        break;
    case CURLINFO_HEADER_IN:
        append_header_lines(out, "< ", data);
        break;
    default:
        // Request and reply bodies can hold secrets (the login form); never shown.
        break;
    }
    return out;
}

// Exceptions are caught here so none escape into libcurl. Returning 0 tells libcurl to go on with
// the transfer.
int trace_callback(CURL*, curl_infotype kind, char* data, std::size_t size, void*) {
    try {
        const std::string text = trace_text(kind, std::string_view(data, size));
        if (!text.empty())
            std::fwrite(text.data(), 1, text.size(), stderr);
    } catch (...) {
        // A trace that cannot be built is left out; the transfer goes on.
    }
    return 0;
}

} // namespace kest::net::http
