#include "atualizador/util/Files.h"

#include <windows.h>

#include <system_error>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/WinHandles.h"

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {
[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::string& reason) {
    throw exceptions::IOException(what + ": " + pathText(path) + " (" + reason + ")");
}
[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& ec) {
    fail(what, path,
         ec.category() == std::system_category() ? win32ErrorText(static_cast<unsigned long>(ec.value())) : ec.message());
}
}  // namespace

void createDirectories(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) fail("Não foi possível criar a pasta", folder, ec);
    if (!fs::is_directory(folder, ec)) fail("Não é uma pasta", folder, ec);
}

bool existsFollowingLinks(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !ec;
}

std::int64_t sizeFollowingLinks(const fs::path& path) {
    // std::filesystem::file_size refuses folders. Backup semantics open folders too; no access
    // right beyond the attributes is needed.
    ScopedFileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) {
        fail("Não foi possível ler o tamanho do arquivo", path, win32ErrorText(::GetLastError()));
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

std::int64_t sizeIfExists(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return -1;
    if (ec) fail("Não foi possível ler o arquivo", file, ec);
    return sizeFollowingLinks(file);
}

}  // namespace atualizador::util
