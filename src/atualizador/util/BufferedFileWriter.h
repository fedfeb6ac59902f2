#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "atualizador/util/Instant.h"
#include "atualizador/util/WinHandles.h"

namespace atualizador::util {

// A file opened for writing (created, or truncated to length 0) behind a write buffer. Every
// failure is an IOException naming the file. The destructor closes without reporting; call close()
// to learn whether the last bytes reached the file.
class BufferedFileWriter {
public:
    explicit BufferedFileWriter(const std::filesystem::path& file, std::size_t bufferSize = 8192);
    ~BufferedFileWriter();
    BufferedFileWriter(const BufferedFileWriter&) = delete;
    BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;

    void write(const char* data, std::size_t size);
    void flush();
    // The file's modification time, set through this open handle.
    void setLastWriteTime(const Instant& time);
    // Writes out what is buffered and closes; does nothing once closed.
    void close();

private:
    void writeThrough(const char* data, std::size_t size);

    std::filesystem::path file_;
    ScopedFileHandle handle_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace atualizador::util
