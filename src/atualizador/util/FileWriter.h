#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "atualizador/util/Instant.h"
#include "atualizador/util/NativeFile.h"

namespace atualizador::util {

// A file written from its start: created when missing, emptied when it exists (the same file, so
// that it keeps its identity and attributes). Every failure is an IOException
// "<what>: <file> (<reason>)". The destructor closes without reporting; close() says whether the
// last bytes reached the file.
class FileWriter {
public:
    // `bufferSize` bytes are gathered before they go to the system; with 0 each write goes at once.
    // `emptyFailure` is the <what> of a failure to empty an existing file.
    explicit FileWriter(const std::filesystem::path& file, std::size_t bufferSize = 0,
                        std::string_view emptyFailure = "Não foi possível esvaziar o arquivo");
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(const void* data, std::size_t size);
    void flush();
    // The modification time, set through the open handle, which saves opening the file again. A
    // write after it, buffered bytes included, would set the time again: flush first. Fails as
    // util::setLastModified does for a path; the form with `error` reports as the one in
    // util/FileTime.h.
    void setLastModified(const Instant& time);
    void setLastModified(const Instant& time, std::error_code& error) noexcept;
    // Writes out what is buffered and closes; does nothing once closed.
    void close();

private:
    void writeThrough(const char* data, std::size_t size);

    std::filesystem::path file_;
    ScopedNativeFile handle_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace atualizador::util
