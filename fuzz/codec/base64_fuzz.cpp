// The three base64 decoders on arbitrary text, into buffers of exactly the advertised size,
// and encode-then-strict-decode giving the input back.
#include "kest/codec/base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct freer {
    void operator()(void* p) const { std::free(p); }
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Heap buffers of the exact size, so that one byte too many trips the address sanitizer.
std::unique_ptr<std::uint8_t[]> exact(std::size_t n) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[n == 0 ? 1 : n]);
}

void decode_all(const char* text, std::size_t n, unsigned flags) {
    const std::size_t length = kest::base64_decoded_length(text, n);
    auto out = exact(length);
    kest::base64_decode_into(text, n, flags, out.get());

    const std::size_t lenient_length = kest::base64_decoded_length_lenient(text, n, flags);
    check(lenient_length <= length);
    auto lenient = exact(lenient_length);
    std::size_t written = 0;
    kest::base64_decode_lenient_into(text, n, flags, lenient.get(), &written);
    check(written == lenient_length);
    std::size_t alloc_written = 0;
    std::unique_ptr<std::uint8_t, freer> lenient_alloc{
        kest::base64_decode_lenient_alloc(text, n, flags, &alloc_written)};
    check(lenient_alloc != nullptr && alloc_written == written);
    check(std::memcmp(lenient_alloc.get(), lenient.get(), written) == 0);

    for (unsigned pad : {0u, kest::BASE64_PAD}) {
        const char* error = text;
        auto strict = exact(length);
        kest::base64_decode_strict_into(text, n, flags | pad, strict.get(), &error);
        check(error == nullptr || (error >= text && error < text + n));
        const char* alloc_error = text;
        std::unique_ptr<std::uint8_t, freer> strict_alloc{
            kest::base64_decode_strict_alloc(text, n, flags | pad, &alloc_error)};
        check(alloc_error == error);
        // A good text decodes to what the lenient and trusting decoders make of it.
        if (error == nullptr) {
            check(strict_alloc != nullptr);
            check(std::memcmp(strict.get(), out.get(), written) == 0);
            check(std::memcmp(strict.get(), lenient.get(), written) == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned flags = static_cast<unsigned>(data[0]) << 8; // selector bits and junk
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    decode_all(text, n, flags);

    for (unsigned pad : {0u, kest::BASE64_PAD}) {
        const unsigned encode_flags = flags | pad | kest::BASE64_NUL_TERMINATE;
        std::unique_ptr<char, freer> encoded{kest::base64_encode_alloc(text, n, encode_flags)};
        check(encoded != nullptr);
        const std::size_t length =
            pad ? kest::base64_encoded_length_padded(n) : kest::base64_encoded_length(n);
        check(encoded.get()[length] == '\0' && std::strlen(encoded.get()) == length);
        const char* error = encoded.get();
        std::unique_ptr<std::uint8_t, freer> back{
            kest::base64_decode_strict_alloc(encoded.get(), length, flags | pad, &error)};
        check(back != nullptr && error == nullptr);
        check(kest::base64_decoded_length(encoded.get(), length) == n);
        check(n == 0 || std::memcmp(back.get(), text, n) == 0);
    }
    return 0;
}
