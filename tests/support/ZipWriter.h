#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace atualizador::testing {

// Writes a ZIP package of stored (uncompressed) entries with UTF-8 names: sample update
// packages for the end-to-end tests. A name ending in "/" is a folder.
void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace atualizador::testing
