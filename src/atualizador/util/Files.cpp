#include "atualizador/util/Files.h"

#include <system_error>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {
[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& ec) {
    std::string reason = ec.category() == std::system_category() ? win32ErrorText(static_cast<unsigned long>(ec.value()))
                                                                  : ec.message();
    throw exceptions::IOException(what + ": " + pathText(path) + " (" + reason + ")");
}
}  // namespace

void createDirectories(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) fail("Não foi possível criar a pasta", folder, ec);
    if (!fs::is_directory(folder, ec)) fail("Não é uma pasta", folder, ec);
}

std::int64_t sizeIfExists(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return -1;
    if (ec) fail("Não foi possível ler o arquivo", file, ec);
    auto size = fs::file_size(file, ec);
    if (ec) fail("Não foi possível ler o tamanho do arquivo", file, ec);
    return static_cast<std::int64_t>(size);
}

}  // namespace atualizador::util
