#include "atualizador/util/FileWriter.h"

#include <algorithm>
#include <cstring>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/FileTime.h"
#include "atualizador/util/IOFailure.h"
#include "atualizador/util/Paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace atualizador::util {

#if defined(_WIN32)

FileWriter::FileWriter(const fs::path& file, std::size_t bufferSize, std::string_view emptyFailure)
    : file_(file), buffer_(bufferSize) {
    // OPEN_ALWAYS and then emptying, not CREATE_ALWAYS, which refuses to replace a hidden or system
    // file and gives the file a new identity.
    handle_.reset(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle_) failOnFile("Não foi possível abrir o arquivo para escrita", file_, lastErrorText());
    if (::GetLastError() == ERROR_ALREADY_EXISTS && !::SetEndOfFile(handle_.get())) {
        failOnFile(emptyFailure, file_, lastErrorText());
    }
}

void FileWriter::writeThrough(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(handle_.get(), data, chunk, &written, nullptr)) {
            failOnFile("Falha ao gravar o arquivo", file_, lastErrorText());
        }
        data += written;
        size -= written;
    }
}

#else

FileWriter::FileWriter(const fs::path& file, std::size_t bufferSize, std::string_view)
    : file_(file), buffer_(bufferSize) {
    handle_.reset(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!handle_) failOnFile("Não foi possível abrir o arquivo para escrita", file_, lastErrorText());
}

void FileWriter::writeThrough(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(handle_.get(), data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            failOnFile("Falha ao gravar o arquivo", file_, lastErrorText());
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

#endif

FileWriter::~FileWriter() {
    try {
        close();
    } catch (...) {
    }
}

void FileWriter::write(const void* data, std::size_t size) {
    if (!handle_) throw exceptions::IOException("Arquivo já fechado: " + pathText(file_));
    const char* bytes = static_cast<const char*>(data);
    if (size >= buffer_.size()) {
        flush();
        writeThrough(bytes, size);
        return;
    }
    if (size > buffer_.size() - used_) flush();
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
}

void FileWriter::flush() {
    if (used_ == 0) return;
    std::size_t n = used_;
    used_ = 0;
    writeThrough(buffer_.data(), n);
}

void FileWriter::setLastModified(const Instant& time, std::error_code& error) noexcept {
    util::setLastModified(handle_.get(), time, error);
}

void FileWriter::setLastModified(const Instant& time) {
    std::error_code error;
    setLastModified(time, error);
    if (error) failedToSetLastModified(file_, time, error);
}

void FileWriter::close() {
    if (!handle_) return;
    try {
        flush();
    } catch (...) {
        handle_.reset();
        throw;
    }
    if (!closeReporting(handle_)) failOnFile("Falha ao fechar o arquivo", file_, lastErrorText());
}

}  // namespace atualizador::util
