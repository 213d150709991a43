#pragma once
// Base64 over byte buffers: four alphabets, optional padding, and three decoders of
// different strictness (trusting, lenient, strict).

#include <cstddef>
#include <cstdint>

namespace kest {

inline constexpr unsigned BASE64_NUL_TERMINATE = 0x0001;
inline constexpr unsigned BASE64_PAD = 0x0002;
inline constexpr unsigned BASE64_ALPHABET_MASK = 0x7000;
inline constexpr unsigned BASE64_STANDARD = 0x0000;
inline constexpr unsigned BASE64_URL = 0x1000;
inline constexpr unsigned BASE64_XML_NMTOKEN = 0x2000;
inline constexpr unsigned BASE64_XML_NAME = 0x3000;

// Decode-table values at or above this mark a character outside the alphabet.
inline constexpr std::uint8_t BASE64_TABLE_PAD = 64;     // "="
inline constexpr std::uint8_t BASE64_TABLE_INVALID = 65; // any other byte
inline constexpr std::uint8_t BASE64_TABLE_NUL = 66;     // the NUL byte

// The 64-character alphabet and the 256-entry decode table selected by flags.
const char* base64_alphabet(unsigned flags) noexcept;
const std::uint8_t* base64_decode_table(unsigned flags) noexcept;

std::size_t base64_encoded_length(std::size_t n) noexcept;
std::size_t base64_encoded_length_padded(std::size_t n) noexcept;
std::size_t base64_decoded_length(const char* text, std::size_t n) noexcept;
std::size_t base64_decoded_length_unpadded(std::size_t n) noexcept;
std::size_t base64_decoded_length_lenient(const char* text, std::size_t n, unsigned flags) noexcept;

void base64_encode_unpadded_raw(const char* alphabet, const void* input, std::size_t n,
                                char* output) noexcept;
void base64_encode_padded_raw(const char* alphabet, const void* input, std::size_t n,
                              char* output) noexcept;
// output holds the matching encoded length, plus one byte with BASE64_NUL_TERMINATE.
void base64_encode_into(const void* input, std::size_t n, unsigned flags, char* output) noexcept;
// malloc'ed text (free it); null when allocation fails or the size would overflow.
char* base64_encode_alloc(const void* input, std::size_t n, unsigned flags) noexcept;

void base64_decode_raw(const std::uint8_t* table, const char* text, std::size_t n,
                       void* output) noexcept;
// Trusting decoder: writes exactly base64_decoded_length(text, n) bytes.
void base64_decode_into(const char* text, std::size_t n, unsigned flags, void* output) noexcept;
std::uint8_t* base64_decode_alloc(const char* text, std::size_t n, unsigned flags) noexcept;

// Lenient decoder: skips every character outside the alphabet. output holds
// base64_decoded_length_lenient bytes (base64_decoded_length is never less).
void base64_decode_lenient_into(const char* text, std::size_t n, unsigned flags, void* output,
                                std::size_t* out_length = nullptr) noexcept;
std::uint8_t* base64_decode_lenient_alloc(const char* text, std::size_t n, unsigned flags,
                                          std::size_t* out_length = nullptr) noexcept;

// Strict decoder: *error_position is null for a good text, else the first offending character.
// output holds base64_decoded_length(text, n) bytes.
void base64_decode_strict_into(const char* text, std::size_t n, unsigned flags, void* output,
                               const char** error_position) noexcept;
// Null with *error_position set for a rejected length or padding, null with a null position
// when allocation fails; otherwise a buffer the caller frees (check *error_position).
std::uint8_t* base64_decode_strict_alloc(const char* text, std::size_t n, unsigned flags,
                                         const char** error_position) noexcept;

} // namespace kest
