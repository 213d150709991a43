/*
 * Loads the built-in root certificates into an OpenSSL context's trust store, walking the list in
 * reverse and skipping any entry that does not parse.
 */
#include "kest/net/http/builtin_roots.h"

#include <climits>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace kest::net::http {

void install_builtin_roots(ssl_ctx_st* context) noexcept {
    if (context == nullptr)
        return;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    if (store == nullptr)
        return;
    const auto roots = builtin_roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        // d2i_X509 takes a long length, so an entry too big for one is skipped rather than cut
        // short.
        if (it->size > static_cast<std::size_t>(LONG_MAX))
            continue;
        const unsigned char* cursor = it->der;
        X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(it->size));
        if (certificate == nullptr)
            continue;
        // The store takes its own reference; a duplicate or a refusal changes nothing.
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
}

} // namespace kest::net::http
