#include "atualizador/util/FileAttributes.h"

#include <windows.h>

#include <limits>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/WinHandles.h"

namespace atualizador::util {

namespace {

constexpr std::int64_t kEpochDifference = 11644473600;  // seconds from 1601-01-01 to 1970-01-01

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, DWORD error) {
    throw exceptions::IOException(std::string(what) + ": " + pathText(file) + " (" + win32ErrorText(error) + ")");
}

// Without FILE_FLAG_OPEN_REPARSE_POINT the open follows links, so the attributes are those of the
// file that a link names; backup semantics let the same call open a folder.
ScopedFileHandle openForAttributes(const std::filesystem::path& file, DWORD access) {
    return ScopedFileHandle(::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

BasicFileAttributes readBasicAttributes(const std::filesystem::path& file) {
    ScopedFileHandle handle = openForAttributes(file, FILE_READ_ATTRIBUTES);
    if (!handle) fail("Não foi possível ler os atributos do arquivo", file, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        fail("Não foi possível ler os atributos do arquivo", file, ::GetLastError());
    }
    auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                           info.ftLastWriteTime.dwLowDateTime);
    BasicFileAttributes attributes;
    attributes.lastModified = {ticks / 10000000 - kEpochDifference, static_cast<std::int32_t>(ticks % 10000000 * 100)};
    attributes.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return attributes;
}

void setLastModifiedTime(const std::filesystem::path& file, const Instant& time) {
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 10000000 - kEpochDifference;
    if (time.epochSecond < -kEpochDifference || time.epochSecond >= kMaxSeconds) {
        throw exceptions::IOException("Data fora do intervalo aceito pelo sistema de arquivos: " + toIsoString(time));
    }
    auto ticks = static_cast<std::uint64_t>((time.epochSecond + kEpochDifference) * 10000000 + time.nano / 100);
    FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    ScopedFileHandle handle = openForAttributes(file, FILE_WRITE_ATTRIBUTES);
    if (!handle) fail("Não foi possível definir a data de modificação", file, ::GetLastError());
    if (!::SetFileTime(handle.get(), nullptr, nullptr, &written)) {
        fail("Não foi possível definir a data de modificação", file, ::GetLastError());
    }
}

}  // namespace atualizador::util
