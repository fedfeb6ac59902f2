#pragma once

#include <cstddef>
#include <filesystem>

#include "atualizador/util/NativeFile.h"

namespace atualizador::util {

// A file read from its start to its end, shared with every other reader and writer. Every failure
// is an IOException "<what>: <file> (<reason>)".
class FileReader {
public:
    explicit FileReader(const std::filesystem::path& file);
    // Up to `size` bytes; 0 only at the end of the file.
    std::size_t read(void* buffer, std::size_t size);
    // Closes and reports the system's verdict; does nothing once closed.
    void close();

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
    ScopedNativeFile handle_;
};

}  // namespace atualizador::util
