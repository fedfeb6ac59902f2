#pragma once

#include <cstdint>
#include <filesystem>

namespace atualizador::util {

// File operations that fail with IOException (the message names the path and the system's reason).
void createDirectories(const std::filesystem::path& folder);
// -1 when nothing exists there; fails when existence or size cannot be determined.
std::int64_t sizeIfExists(const std::filesystem::path& file);

}  // namespace atualizador::util
