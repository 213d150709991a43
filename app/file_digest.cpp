/*
 * Computes a file's size and MD5 in one sequential pass, showing progress through TransferStats
 * and erasing the progress line afterwards. The size comes from seeking to the end. The MD5 uses
 * kest's global state, so it is initialised, fed and finalised within a single call, and two
 * digests must not be interleaved.
 */
#include "app/file_digest.h"

#include "app/transfer_stats.h"
#include "kest/codec/hex.h"
#include "kest/codec/md5.h"
#include "platform/console.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Caps the read buffer at 16 MiB. A smaller file gets a buffer of exactly its size, so one read
// covers it.
constexpr std::uint64_t block_limit = 16 * 1024 * 1024;

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Overwrites the line with spaces up to the cursor column, or 79 spaces when the console cannot be
// queried. It then sends an ANSI erase-line sequence and records column 0 as the console position.
void erase_progress_line(std::ostream& out) {
    using namespace kest::platform;
    std::string erase = "\r";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0)
        erase.append(static_cast<std::size_t>(info.dwCursorPosition.X), ' ');
    else
        erase.append(79, ' ');
    erase += "\r\033[2K\r    \r";
    out << erase;
    out.flush();
    note_console_column(0);
}

} // namespace

file_digest digest_file(const kest::string& path, std::ostream& out) {
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return {};
    if (fseeko(file.get(), 0, SEEK_END) != 0)
        return {};
    const off_t end = ftello(file.get());
    if (end < 0 || fseeko(file.get(), 0, SEEK_SET) != 0)
        return {};
    const auto size = static_cast<std::uint64_t>(end);
    posix_fadvise(fileno(file.get()), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Blocks go straight into our buffer; a stdio buffer beside it would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);

    TransferStats stats(size, out);
    kest::md5_global_init();
    bool read_failed = false;
    // An empty file skips reading but is still finalised, giving the MD5 of no bytes with size 0.
    if (size > 0) {
        std::vector<unsigned char> block(
            static_cast<std::size_t>(size < block_limit ? size : block_limit));
        while (true) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
            if (std::ferror(file.get())) {
                // Never a digest of part of a file: the caller sees an unreadable file.
                read_failed = true;
                break;
            }
            // got fits in 32 bits, because the block is at most 16 MiB.
            kest::md5_global_update(block.data(), static_cast<std::uint32_t>(got));
            stats.update(got);
            // The loop stops on the EOF flag, not on a short count. When the size is an exact
            // multiple of the block, the last read returns 0 bytes and feeds nothing.
            if (std::feof(file.get()))
                break;
        }
    }
    // The file is closed and the progress line erased on both paths, so a failed read leaves no
    // progress text behind.
    file.reset();
    erase_progress_line(out);
    if (read_failed)
        return {};

    unsigned char digest[16];
    kest::md5_global_final(digest);
    char hex[33] = {};
    // hex holds 32 digits plus a terminator; only the 32 digits go into the string.
    kest::hex_encode_lower(hex, digest, 16);
    return {size, kest::string(hex, 32)};
}
