#include "atualizador/util/FileReader.h"

#include <algorithm>

#include "atualizador/util/IOFailure.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace atualizador::util {

#if defined(_WIN32)

FileReader::FileReader(const std::filesystem::path& file) : file_(file) {
    handle_.reset(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle_) failOnFile("Não foi possível abrir o arquivo", file_, lastErrorText());
}

std::size_t FileReader::read(void* buffer, std::size_t size) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle_.get(), buffer, want, &got, nullptr)) {
        failOnFile("Falha ao ler o arquivo", file_, lastErrorText());
    }
    return got;
}

#else

FileReader::FileReader(const std::filesystem::path& file) : file_(file) {
    handle_.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!handle_) failOnFile("Não foi possível abrir o arquivo", file_, lastErrorText());
    // open() takes a folder for reading; CreateFileW does not.
    struct stat info {};
    if (::fstat(handle_.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        failOnFile("Não foi possível abrir o arquivo", file_, std::strerror(EISDIR));
    }
}

std::size_t FileReader::read(void* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(handle_.get(), buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) failOnFile("Falha ao ler o arquivo", file_, lastErrorText());
    }
}

#endif

void FileReader::close() {
    if (!closeReporting(handle_)) failOnFile("Falha ao fechar o arquivo", file_, lastErrorText());
}

}  // namespace atualizador::util
