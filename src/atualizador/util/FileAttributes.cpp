#include "atualizador/util/FileAttributes.h"

#include <windows.h>

#include <system_error>

#include "atualizador/util/FileTime.h"
#include "atualizador/util/IOFailure.h"
#include "atualizador/util/NativeFile.h"

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {

// Without FILE_FLAG_OPEN_REPARSE_POINT the open follows links, so the attributes are those of the
// file that a link names; backup semantics let the same call open a folder (std::filesystem's
// file_size refuses folders). No access right beyond the attributes is needed.
BasicFileAttributes read(const fs::path& path, const char* what) {
    ScopedNativeFile file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) failOnFile(what, path, lastErrorText());
    BasicFileAttributes attributes;
    attributes.lastModified = instantOfFileTime((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                                info.ftLastWriteTime.dwLowDateTime);
    attributes.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return attributes;
}

}  // namespace

BasicFileAttributes readBasicAttributes(const fs::path& file) {
    return read(file, "Não foi possível ler os atributos do arquivo");
}

bool existsFollowingLinks(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !ec;
}

std::int64_t sizeFollowingLinks(const fs::path& path) {
    return read(path, "Não foi possível ler o tamanho do arquivo").size;
}

std::int64_t sizeIfExists(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return -1;
    if (ec) failOnFile("Não foi possível ler o arquivo", file, errorText(ec));
    return sizeFollowingLinks(file);
}

}  // namespace atualizador::util
