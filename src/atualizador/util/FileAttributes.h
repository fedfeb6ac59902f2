#pragma once

#include <cstdint>
#include <filesystem>

#include "atualizador/util/Instant.h"

namespace atualizador::util {

// What one read of a file's basic attributes gives, following links.
struct BasicFileAttributes {
    Instant lastModified;  // to the file system's precision (100 ns on NTFS)
    std::int64_t size = 0;
};

// IOException (naming the file and the system's reason) when the attributes cannot be read.
BasicFileAttributes readBasicAttributes(const std::filesystem::path& file);

// Sets a file's modification time; IOException when that cannot be done.
void setLastModifiedTime(const std::filesystem::path& file, const Instant& time);

}  // namespace atualizador::util
