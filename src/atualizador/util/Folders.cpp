#include "atualizador/util/Folders.h"

#include "atualizador/util/IOFailure.h"

namespace fs = std::filesystem;

namespace atualizador::util {

void createFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) failOnFile("Não foi possível criar a pasta", folder, errorText(error));
    if (!fs::is_directory(folder, error)) {
        failOnFile("Não foi possível criar a pasta", folder, error ? errorText(error) : "não é uma pasta");
    }
}

void createFolders(const fs::path& folder, std::error_code& error) noexcept {
    fs::create_directories(folder, error);
    if (error) return;
    if (!fs::is_directory(folder, error) && !error) error = std::make_error_code(std::errc::not_a_directory);
}

}  // namespace atualizador::util
