#include "atualizador/util/BufferedFileWriter.h"

#include <windows.h>

#include <cstring>
#include <limits>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"

namespace atualizador::util {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, DWORD error) {
    throw exceptions::IOException(std::string(what) + ": " + pathText(file) + " (" + win32ErrorText(error) + ")");
}

// FILETIME counts 100 ns ticks since 1601-01-01; SetFileTime takes values up to 2^63 - 1.
bool toFileTime(const Instant& time, FILETIME& out) {
    constexpr std::int64_t kEpochDifference = 11644473600;  // seconds from 1601 to 1970
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 10000000 - kEpochDifference;
    if (time.epochSecond < -kEpochDifference || time.epochSecond >= kMaxSeconds) return false;
    auto ticks = static_cast<std::uint64_t>((time.epochSecond + kEpochDifference) * 10000000 + time.nano / 100);
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

}  // namespace

BufferedFileWriter::BufferedFileWriter(const std::filesystem::path& file, std::size_t bufferSize)
    : file_(file), buffer_(bufferSize) {
    // OPEN_ALWAYS and then truncating, rather than CREATE_ALWAYS, which refuses to replace a
    // hidden or system file.
    handle_.reset(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle_) fail("Não foi possível abrir o arquivo para escrita", file_, ::GetLastError());
    if (!::SetEndOfFile(handle_.get())) fail("Não foi possível truncar o arquivo", file_, ::GetLastError());
}

BufferedFileWriter::~BufferedFileWriter() {
    try {
        close();
    } catch (...) {
    }
}

void BufferedFileWriter::writeThrough(const char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle_.get(), data, chunk, &written, nullptr)) {
            fail("Falha ao gravar o arquivo", file_, ::GetLastError());
        }
        data += written;
        size -= written;
    }
}

void BufferedFileWriter::write(const char* data, std::size_t size) {
    if (!handle_) throw exceptions::IOException("Arquivo já fechado: " + pathText(file_));
    if (size >= buffer_.size()) {
        flush();
        writeThrough(data, size);
        return;
    }
    if (size > buffer_.size() - used_) flush();
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
}

void BufferedFileWriter::flush() {
    if (used_ == 0) return;
    std::size_t n = used_;
    used_ = 0;
    writeThrough(buffer_.data(), n);
}

void BufferedFileWriter::setLastWriteTime(const Instant& time) {
    FILETIME fileTime;
    if (!toFileTime(time, fileTime)) {
        throw exceptions::IOException("Data fora do intervalo aceito pelo sistema de arquivos: " + toIsoString(time));
    }
    if (!::SetFileTime(handle_.get(), nullptr, nullptr, &fileTime)) {
        fail("Não foi possível definir a data de modificação", file_, ::GetLastError());
    }
}

void BufferedFileWriter::close() {
    if (!handle_) return;
    try {
        flush();
    } catch (...) {
        handle_.reset();
        throw;
    }
    // The close is the last word on whether the data reached the file, so its result is read here
    // instead of being dropped by the handle owner.
    HANDLE h = handle_.release();
    if (!::CloseHandle(h)) fail("Falha ao fechar o arquivo", file_, ::GetLastError());
}

}  // namespace atualizador::util
