/*
 * Encodes bytes as base64 text and decodes it back, with the alphabet picked by flag bits and
 * three decoders: a trusting one that checks nothing, a lenient one that skips characters outside
 * the alphabet, and a strict one that reports the first bad one. All tables are built at compile
 * time from the four alphabets. Decode tables map each byte to its value or to a marker of 64 and
 * up, pair tables give two output characters per 12 input bits, and group tables let four
 * characters be decoded with one OR and one test. The fast tables are found by comparing pointers,
 * so only the alphabets and decode tables handed out here use them; any other table takes the
 * per-character paths.
 */
#include "kest/codec/base64.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kest {
namespace {

constexpr const char* alphabets[4] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_:",
};

using decode_table = std::array<std::uint8_t, 256>;

// Every byte starts invalid; then '=' and NUL get their own markers, and each alphabet character
// gets its index 0 to 63, written last.
constexpr decode_table make_decode_table(const char* alphabet) {
    decode_table table{};
    for (auto& entry : table) {
        entry = BASE64_TABLE_INVALID;
    }
    table['='] = BASE64_TABLE_PAD;
    table[0] = BASE64_TABLE_NUL;
    for (std::uint8_t value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(alphabet[value])] = value;
    }
    return table;
}

constexpr decode_table decode_tables[4] = {
    make_decode_table(alphabets[0]),
    make_decode_table(alphabets[1]),
    make_decode_table(alphabets[2]),
    make_decode_table(alphabets[3]),
};

// Two characters per 12 bits, for encoding with our own alphabets.
using pair_table = std::array<std::uint16_t, 4096>;

// Entry i holds the characters for the high and low six bits of i; e.g. i = 65 gives alphabet[1]
// twice. On big-endian machines the first character goes in the high byte, which is also the one
// stored first.
constexpr pair_table make_pair_table(const char* alphabet) {
    pair_table table{};
    for (unsigned i = 0; i < 4096; ++i) {
        const auto first = static_cast<unsigned char>(alphabet[i >> 6]);
        const auto second = static_cast<unsigned char>(alphabet[i & 63]);
        // Stored so that a little-endian 16-bit write puts `first` first.
        table[i] = static_cast<std::uint16_t>(std::endian::native == std::endian::little
                                                  ? first | (second << 8)
                                                  : (first << 8) | second);
    }
    return table;
}

constexpr pair_table pair_tables[4] = {
    make_pair_table(alphabets[0]),
    make_pair_table(alphabets[1]),
    make_pair_table(alphabets[2]),
    make_pair_table(alphabets[3]),
};

// Per alphabet, one table per position in a group: the value already shifted into place, or
// a bit above the 24 data bits for a character outside the alphabet.
constexpr std::uint32_t outside_alphabet = 0x01000000;
using group_tables = std::array<std::array<std::uint32_t, 256>, 4>;

// Position 0 is shifted by 18, 1 by 12, 2 by 6 and 3 by 0, so OR-ing four entries builds the
// 24-bit group; the largest value, 63 << 18, stays below outside_alphabet, so that bit is set only
// by a character outside the alphabet.
constexpr group_tables make_group_tables(const decode_table& values) {
    group_tables tables{};
    for (unsigned position = 0; position < 4; ++position) {
        for (unsigned c = 0; c < 256; ++c) {
            tables[position][c] =
                values[c] < 64 ? std::uint32_t{values[c]} << (18 - 6 * position) : outside_alphabet;
        }
    }
    return tables;
}

constexpr group_tables group_tables_by_alphabet[4] = {
    make_group_tables(decode_tables[0]),
    make_group_tables(decode_tables[1]),
    make_group_tables(decode_tables[2]),
    make_group_tables(decode_tables[3]),
};

// The group tables for a decode table of ours, or null for a caller's own table.
const group_tables* group_tables_for(const std::uint8_t* table) {
    // Matches by address, so a copy of a built-in table counts as a caller's own and gets no group
    // tables.
    for (unsigned i = 0; i < 4; ++i) {
        if (table == decode_tables[i].data()) {
            return &group_tables_by_alphabet[i];
        }
    }
    return nullptr;
}

constexpr unsigned alphabet_index(unsigned flags) {
    // Bits 12 to 14 give 0 to 7, and 4 to 7 fall back to index 0; e.g. 0x5000 selects the standard
    // alphabet.
    const unsigned selector = (flags & BASE64_ALPHABET_MASK) >> 12;
    return selector < 4 ? selector : 0;
}

inline std::uint8_t byte_at(const char* text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

inline std::size_t ceil_div(std::size_t n, std::size_t d) {
    return n / d + (n % d != 0);
}

// Trailing "=" dropped by the trusting and lenient decoders (only when n >= 3).
std::size_t strip_trailing_pad(const char* text, std::size_t n) {
    // At least three characters are needed, so a text of just "==" keeps its length; "QQ=="
    // becomes 2 and "QUI=" becomes 3.
    if (n >= 3 && text[n - 1] == '=') {
        return text[n - 2] == '=' ? n - 2 : n - 1;
    }
    return n;
}

std::size_t count_alphabet(const std::uint8_t* table, const char* text, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Only values below 64 count, so '=', NUL and every invalid byte are left out.
        count += table[byte_at(text, i)] < 64;
    }
    return count;
}

// Allocates at least one byte, so an empty result is never mistaken for a failed malloc.
template <typename T>
T* allocate(std::size_t size) {
    return static_cast<T*>(std::malloc(size == 0 ? 1 : size));
}

// Writes the 24-bit group as three bytes, most significant first.
inline void store3(std::uint8_t* out, std::uint32_t group) {
    out[0] = static_cast<std::uint8_t>(group >> 16);
    out[1] = static_cast<std::uint8_t>(group >> 8);
    out[2] = static_cast<std::uint8_t>(group);
}

template <bool Pad>
void encode(const char* alphabet, const void* input, std::size_t n, char* out) {
    const auto* in = static_cast<const std::uint8_t*>(input);
    std::size_t i = 0;
    const pair_table* pairs = nullptr;
    // Found by address, so a caller's copy of a built-in alphabet still takes the per-character
    // loop below.
    for (unsigned k = 0; k < 4; ++k) {
        if (alphabet == alphabets[k]) {
            pairs = &pair_tables[k];
        }
    }
    if (pairs != nullptr) {
        // When a pair table exists, this loop takes every whole group and leaves the next loop
        // nothing to do.
        for (; i + 3 <= n; i += 3) {
            const std::uint32_t group =
                (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
            const std::uint16_t high = (*pairs)[group >> 12];
            const std::uint16_t low = (*pairs)[group & 0xFFF];
            std::memcpy(out, &high, 2);
            std::memcpy(out + 2, &low, 2);
            out += 4;
        }
    }
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t group =
            (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
        out += 4;
    }
    // One leftover byte gives two characters and two give three; e.g. a single 0xFF gives
    // alphabet[63] and alphabet[48], then "==" when padding.
    const std::size_t rest = n - i;
    if (rest == 1) {
        *out++ = alphabet[in[i] >> 2];
        *out++ = alphabet[(in[i] & 3) << 4];
        if constexpr (Pad) {
            *out++ = '=';
            *out++ = '=';
        }
    } else if (rest == 2) {
        *out++ = alphabet[in[i] >> 2];
        *out++ = alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
        *out++ = alphabet[(in[i + 1] & 15) << 2];
        if constexpr (Pad) {
            *out++ = '=';
        }
    }
}

// Decodes whole groups of four alphabet characters from text[i] on, stopping before the first
// group that holds anything else; returns the new position and advances out.
std::size_t decode_clean_groups(const group_tables& t, const char* text, std::size_t i,
                                std::size_t n, std::uint8_t*& out) {
    std::uint8_t* o = out;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t group = t[0][byte_at(text, i)] | t[1][byte_at(text, i + 1)] |
                                    t[2][byte_at(text, i + 2)] | t[3][byte_at(text, i + 3)];
        // On a group holding a character outside the alphabet, i stays at that group's start, so
        // the caller sees all four characters again one at a time.
        if (group & outside_alphabet) {
            break;
        }
        store3(o, group);
        o += 3;
    }
    out = o;
    return i;
}

// Turns a stream of 6-bit values into bytes; `have` values are pending in `bits`.
struct bit_sink {
    std::uint8_t* out;
    std::uint32_t bits = 0;
    unsigned have = 0;

    // Four values make 24 bits, written as three bytes, after which the sink is empty again.
    void push(std::uint32_t value) {
        bits = (bits << 6) | (value & 63);
        if (++have == 4) {
            out[0] = static_cast<std::uint8_t>(bits >> 16);
            out[1] = static_cast<std::uint8_t>(bits >> 8);
            out[2] = static_cast<std::uint8_t>(bits);
            out += 3;
            bits = 0;
            have = 0;
        }
    }
    // A final pair gives one byte, a final triple two; a lone value gives nothing.
    void flush() {
        // Two values hold 12 bits and their top 8 form the byte; three hold 18 and give two bytes,
        // with the low bits dropped. E.g. "QQ" pushes 16 and 16, giving bits 0x410, and writes
        // 0x41.
        if (have == 2) {
            *out++ = static_cast<std::uint8_t>(bits >> 4);
        } else if (have == 3) {
            *out++ = static_cast<std::uint8_t>(bits >> 10);
            *out++ = static_cast<std::uint8_t>(bits >> 2);
        }
        bits = 0;
        have = 0;
    }
};

std::size_t decode_lenient(const std::uint8_t* table, const char* text, std::size_t n,
                           std::uint8_t* out) {
    // Null for a caller's own table; the inner loop then runs to the end of the text.
    const group_tables* groups = group_tables_for(table);
    bit_sink sink{out};
    std::size_t i = 0;
    while (i < n) {
        if (groups != nullptr) {
            i = decode_clean_groups(*groups, text, i, n, sink.out);
        }
        // Character by character until a group is complete again, then back to whole groups.
        while (i < n) {
            // Each step consumes one character, so the loops end; characters with values of 64 and
            // up, '=' among them wherever it stands, are skipped.
            const std::uint8_t value = table[byte_at(text, i++)];
            if (value < 64) {
                sink.push(value);
            }
            // Returning to whole groups only when no value is pending keeps groups aligned with
            // the output; a character skipped while the sink is empty also returns here, so group
            // decoding resumes one character later.
            if (sink.have == 0 && groups != nullptr) {
                break;
            }
        }
    }
    sink.flush();
    return static_cast<std::size_t>(sink.out - out);
}

// Steps 2 and 3 of strict decoding: the length to decode, or null-free rejection.
bool strict_prepare(const char* text, std::size_t& n, unsigned flags, const char** error) {
    // Only with BASE64_PAD: one or two trailing '=' need a length that is a multiple of 4, else
    // the first '=' is reported; e.g. "QQ=" fails at its third character. Without the flag, a '='
    // stays in the text and the decoder rejects it.
    if ((flags & BASE64_PAD) && n >= 3 && text[n - 1] == '=') {
        const std::size_t pad = text[n - 2] == '=' ? 2 : 1;
        if (n % 4 != 0) {
            *error = text + (n - pad);
            return false;
        }
        n -= pad;
    }
    // A single leftover character cannot make a byte, so the last character is reported.
    if (n % 4 == 1) {
        *error = text + (n - 1);
        return false;
    }
    return true;
}

void decode_strict(const std::uint8_t* table, const char* text, std::size_t n, std::uint8_t* out,
                   const char** error) {
    // Both callers pass a table from base64_decode_table, so the group tables are never null here.
    const std::size_t i = decode_clean_groups(*group_tables_for(table), text, 0, n, out);
    // The tail, or the group holding the offending character, one character at a time.
    bit_sink sink{out};
    for (std::size_t k = i; k < n; ++k) {
        const std::uint8_t value = table[byte_at(text, k)];
        // Decoding stops at the first value of 64 or more; bytes from the characters before it in
        // that group are still flushed.
        if (value >= 64) {
            *error = text + k;
            break;
        }
        sink.push(value);
    }
    sink.flush();
}

} // namespace

const char* base64_alphabet(unsigned flags) noexcept {
    return alphabets[alphabet_index(flags)];
}

const std::uint8_t* base64_decode_table(unsigned flags) noexcept {
    return decode_tables[alphabet_index(flags)].data();
}

// Every three bytes add one character to their count, and a partial group one more; e.g. 4 bytes
// give 6 characters, or 8 with padding.
std::size_t base64_encoded_length(std::size_t n) noexcept {
    return n + ceil_div(n, 3);
}

std::size_t base64_encoded_length_padded(std::size_t n) noexcept {
    return 4 * ceil_div(n, 3);
}

std::size_t base64_decoded_length(const char* text, std::size_t n) noexcept {
    return base64_decoded_length_unpadded(strip_trailing_pad(text, n));
}

// One character in four carries no whole byte: 6 characters give 4 bytes, and 5 give 3.
std::size_t base64_decoded_length_unpadded(std::size_t n) noexcept {
    return n - ceil_div(n, 4);
}

std::size_t base64_decoded_length_lenient(const char* text, std::size_t n,
                                          unsigned flags) noexcept {
    // Counts only alphabet characters, so skipped bytes add nothing.
    return base64_decoded_length_unpadded(count_alphabet(base64_decode_table(flags), text, n));
}

void base64_encode_unpadded_raw(const char* alphabet, const void* input, std::size_t n,
                                char* output) noexcept {
    encode<false>(alphabet, input, n, output);
}

void base64_encode_padded_raw(const char* alphabet, const void* input, std::size_t n,
                              char* output) noexcept {
    encode<true>(alphabet, input, n, output);
}

void base64_encode_into(const void* input, std::size_t n, unsigned flags, char* output) noexcept {
    const char* alphabet = base64_alphabet(flags);
    std::size_t length;
    // The same padding test picks both the encoder and the length, so the NUL lands right after
    // the text.
    if (flags & BASE64_PAD) {
        encode<true>(alphabet, input, n, output);
        length = base64_encoded_length_padded(n);
    } else {
        encode<false>(alphabet, input, n, output);
        length = base64_encoded_length(n);
    }
    if (flags & BASE64_NUL_TERMINATE) {
        output[length] = '\0';
    }
}

char* base64_encode_alloc(const void* input, std::size_t n, unsigned flags) noexcept {
    // 4 * ceil(n / 3) + 1 must fit in size_t; the unpadded length is never larger.
    constexpr std::size_t max_input = (std::numeric_limits<std::size_t>::max() - 1) / 4 * 3;
    if (n > max_input) {
        return nullptr;
    }
    // Uses the same length rule as base64_encode_into, so the buffer fits what it writes.
    std::size_t size =
        (flags & BASE64_PAD) ? base64_encoded_length_padded(n) : base64_encoded_length(n);
    if (flags & BASE64_NUL_TERMINATE) {
        ++size;
    }
    char* text = allocate<char>(size);
    if (text != nullptr) {
        base64_encode_into(input, n, flags, text);
    }
    return text;
}

void base64_decode_raw(const std::uint8_t* table, const char* text, std::size_t n,
                       void* output) noexcept {
    auto* out = static_cast<std::uint8_t*>(output);
    std::size_t i = 0;
    // No value is checked, so a character outside the alphabet alters the output bytes instead of
    // being reported.
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t group = (std::uint32_t{table[byte_at(text, i)]} << 18) |
                                    (std::uint32_t{table[byte_at(text, i + 1)]} << 12) |
                                    (std::uint32_t{table[byte_at(text, i + 2)]} << 6) |
                                    table[byte_at(text, i + 3)];
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
        out += 3;
    }
    // Table values of 64 and up are used as they are; the shifts keep only what reaches a byte.
    const std::size_t rest = n - i;
    // Two leftover characters give one byte, three give two, and one gives none, matching
    // base64_decoded_length_unpadded.
    if (rest >= 2) {
        const std::uint32_t a = table[byte_at(text, i)], b = table[byte_at(text, i + 1)];
        out[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        if (rest == 3) {
            const std::uint32_t c = table[byte_at(text, i + 2)];
            out[1] = static_cast<std::uint8_t>((b << 4) | (c >> 2));
        }
    }
}

void base64_decode_into(const char* text, std::size_t n, unsigned flags, void* output) noexcept {
    // Padding is stripped whether or not BASE64_PAD is set.
    base64_decode_raw(base64_decode_table(flags), text, strip_trailing_pad(text, n), output);
}

std::uint8_t* base64_decode_alloc(const char* text, std::size_t n, unsigned flags) noexcept {
    // Sized by the same padding rule that base64_decode_into applies, so the buffer fits exactly.
    auto* out = allocate<std::uint8_t>(base64_decoded_length(text, n));
    if (out != nullptr) {
        base64_decode_into(text, n, flags, out);
    }
    return out;
}

void base64_decode_lenient_into(const char* text, std::size_t n, unsigned flags, void* output,
                                std::size_t* out_length) noexcept {
    const std::size_t written =
        decode_lenient(base64_decode_table(flags), text, n, static_cast<std::uint8_t*>(output));
    if (out_length != nullptr) {
        *out_length = written;
    }
}

std::uint8_t* base64_decode_lenient_alloc(const char* text, std::size_t n, unsigned flags,
                                          std::size_t* out_length) noexcept {
    const std::uint8_t* table = base64_decode_table(flags);
    // Short texts get the quick upper bound; long ones are counted to size the buffer exactly.
    const std::size_t size = n <= 1024
                                 ? base64_decoded_length(text, n)
                                 : base64_decoded_length_unpadded(count_alphabet(table, text, n));
    auto* out = allocate<std::uint8_t>(size);
    if (out != nullptr) {
        base64_decode_lenient_into(text, n, flags, out, out_length);
    }
    return out;
}

void base64_decode_strict_into(const char* text, std::size_t n, unsigned flags, void* output,
                               const char** error_position) noexcept {
    *error_position = nullptr;
    // On a rejected length or padding, output is left untouched.
    if (strict_prepare(text, n, flags, error_position)) {
        decode_strict(base64_decode_table(flags), text, n, static_cast<std::uint8_t*>(output),
                      error_position);
    }
}

std::uint8_t* base64_decode_strict_alloc(const char* text, std::size_t n, unsigned flags,
                                         const char** error_position) noexcept {
    *error_position = nullptr;
    if (!strict_prepare(text, n, flags, error_position)) {
        return nullptr;
    }
    // With BASE64_PAD, strict_prepare has already removed the padding from n.
    auto* out = allocate<std::uint8_t>(base64_decoded_length_unpadded(n));
    if (out != nullptr) {
        decode_strict(base64_decode_table(flags), text, n, out, error_position);
    }
    return out;
}

} // namespace kest
