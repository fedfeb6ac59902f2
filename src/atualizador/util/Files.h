#pragma once

#include <cstdint>
#include <filesystem>

namespace atualizador::util {

// File operations that fail with IOException (the message names the path and the system's reason).
void createDirectories(const std::filesystem::path& folder);

// Whether something is there, links followed; a path whose existence cannot be determined counts
// as missing.
bool existsFollowingLinks(const std::filesystem::path& path);
// The size that the file system reports for what is there, links followed; for a folder, what it
// reports for a folder (0 on NTFS and under Wine).
std::int64_t sizeFollowingLinks(const std::filesystem::path& path);
// -1 when nothing exists there; fails when existence or size cannot be determined.
std::int64_t sizeIfExists(const std::filesystem::path& file);

}  // namespace atualizador::util
