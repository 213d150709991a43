#pragma once
// Size and MD5 of a file, read once in blocks with a progress line.
#include "kest/string/string.h"

#include <cstdint>
#include <iostream>

struct file_digest {
    std::uint64_t size = 0;
    kest::string md5; // 32 lower-case hex digits
};

// Size 0 and empty MD5 text when the file cannot be opened or read to its end.
file_digest digest_file(const kest::string& path, std::ostream& out = std::cout);
