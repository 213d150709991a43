/*
 * Checks the compiled-in table of DER root certificates from builtin_roots, and
 * install_builtin_roots, which adds them to an OpenSSL context's certificate store. Each entry is
 * decoded with d2i_X509, then checked to be self-issued, self-signed, a CA and unexpired, with an
 * RFC 2253 subject equal to the one recorded in the table. The install tests count certificate
 * objects in the store before and after installing. This shows that each root goes in once, even
 * when install runs twice or when a root is already present.
 */
#include "kest/net/http/builtin_roots.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <set>
#include <string>
#include <string_view>

namespace {

using kest::net::http::builtin_roots;
using kest::net::http::install_builtin_roots;

// These deleters let unique_ptr free OpenSSL objects on every exit, including an ASSERT that
// returns early.
struct x509_free_deleter {
    void operator()(X509* x) const { X509_free(x); }
};
using x509_ptr = std::unique_ptr<X509, x509_free_deleter>;

struct ctx_free_deleter {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
using ctx_ptr = std::unique_ptr<SSL_CTX, ctx_free_deleter>;

// The subject is printed into a memory BIO, and its bytes are copied into a std::string before
// BIO_free, because data points into the BIO's own buffer.
std::string rfc2253_subject(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return text;
}

// Only certificate objects are counted. Other object types the store may hold, such as CRLs, are
// skipped.
std::size_t certificates_in(SSL_CTX* context) {
    std::size_t count = 0;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
        if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509)
            ++count;
    return count;
}

TEST(BuiltinRoots, EveryEntryIsAValidSelfSignedCaRoot) {
    const auto roots = builtin_roots();
    ASSERT_GT(roots.size(), 100u);
    std::set<std::string> subjects;
    for (const auto& root : roots) {
        SCOPED_TRACE(root.subject);
        // A SEQUENCE with a two-byte length that covers the whole entry.
        ASSERT_GE(root.size, 4u);
        EXPECT_EQ(root.der[0], 0x30);
        EXPECT_EQ(root.der[1], 0x82);
        // The entry must be exactly the four header bytes plus the two-byte length. For example,
        // der[2]=0x05 and der[3]=0x9a give 4 + 1434 = 1438 bytes.
        EXPECT_EQ(root.size, 4u + (std::size_t{root.der[2]} << 8 | root.der[3]));

        const unsigned char* cursor = root.der;
        x509_ptr certificate{d2i_X509(nullptr, &cursor, static_cast<long>(root.size))};
        ASSERT_NE(certificate, nullptr);
        // The cursor must stop at the entry's last byte, so there are no trailing bytes after the
        // certificate.
        EXPECT_EQ(cursor, root.der + root.size);
        EXPECT_EQ(X509_check_issued(certificate.get(), certificate.get()), X509_V_OK);
        EXPECT_EQ(X509_verify(certificate.get(), X509_get0_pubkey(certificate.get())), 1);
        EXPECT_EQ(X509_check_ca(certificate.get()), 1);
        // Fails once a root expires: regenerate the table with tools/gen_builtin_roots.py.
        EXPECT_GT(X509_cmp_current_time(X509_get0_notAfter(certificate.get())), 0);
        EXPECT_EQ(rfc2253_subject(certificate.get()), root.subject);
        subjects.insert(root.subject);
    }
    // The set is the same size as the table only if no two roots share a subject.
    EXPECT_EQ(subjects.size(), roots.size());
    EXPECT_EQ(std::string_view(kest::net::http::builtin_roots_source_version).substr(0, 16),
              "ca-certificates ");
}

TEST(BuiltinRoots, InstallAddsEachRootOnceAndIgnoresDuplicates) {
    ctx_ptr context{SSL_CTX_new(TLS_client_method())};
    ASSERT_NE(context, nullptr);
    const std::size_t before = certificates_in(context.get());
    install_builtin_roots(context.get());
    EXPECT_EQ(certificates_in(context.get()), before + builtin_roots().size());
    install_builtin_roots(context.get());
    EXPECT_EQ(certificates_in(context.get()), before + builtin_roots().size());
    install_builtin_roots(nullptr); // nothing to do, nothing reported
}

// A fresh context gets one root by hand. Afterwards the count must equal the table size exactly:
// the existing copy is not added again, and no other root is skipped.
TEST(BuiltinRoots, StoreHoldingSomeRootsEndsWithAll) {
    ctx_ptr context{SSL_CTX_new(TLS_client_method())};
    ASSERT_NE(context, nullptr);
    const auto& first = builtin_roots().front();
    const unsigned char* cursor = first.der;
    x509_ptr certificate{d2i_X509(nullptr, &cursor, static_cast<long>(first.size))};
    ASSERT_EQ(X509_STORE_add_cert(SSL_CTX_get_cert_store(context.get()), certificate.get()), 1);
    install_builtin_roots(context.get());
    EXPECT_EQ(certificates_in(context.get()), builtin_roots().size());
}

} // namespace
