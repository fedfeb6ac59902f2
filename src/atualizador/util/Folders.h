#pragma once

#include <filesystem>
#include <system_error>

namespace atualizador::util {

// Creates the folder and every missing folder above it; an existing folder is fine. IOException
// "Não foi possível criar a pasta: <folder> (<reason>)" when it cannot be made or something that is
// no folder stands there.
void createFolders(const std::filesystem::path& folder);

// The same without throwing: `error` is set when the folder is not there afterwards as a folder
// (std::errc::not_a_directory when something else stands there).
void createFolders(const std::filesystem::path& folder, std::error_code& error) noexcept;

}  // namespace atualizador::util
