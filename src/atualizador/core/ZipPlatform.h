#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "atualizador/core/ByteSource.h"
#include "atualizador/util/Handle.h"

// What the package extraction needs from the operating system, where Windows and POSIX differ:
// file handles, file times, the local time zone and the rules for names. Everything else of the
// extraction is plain C++, so that it also builds natively (fuzzing, benchmarks).
namespace atualizador::core::zipplatform {

#if defined(_WIN32)
using NativeFile = void*;  // HANDLE
#else
using NativeFile = int;    // file descriptor
#endif
struct NativeFileTraits {
    static NativeFile invalid() noexcept;
    static void close(NativeFile file) noexcept;
};
using ScopedNativeFile = util::ScopedGeneric<NativeFile, NativeFileTraits>;

// A file read from start to end. A read on an interrupted thread fails (IOException whose cause is
// the interruption).
class InputFile : public ByteSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    void close();

private:
    std::filesystem::path path_;
    ScopedNativeFile file_;
};

// A file opened for writing: created when missing, emptied when it exists (same file, no copy).
// A write on an interrupted thread fails as InputFile::read does.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path);
    void write(const std::uint8_t* data, std::size_t size);
    // Through the open handle, after the last write; the close keeps it. Fails as setLastModified.
    void setLastModified(std::int64_t millis);
    void close();

private:
    std::filesystem::path path_;
    ScopedNativeFile file_;
};

// Creates the folder and every missing folder above it; an existing folder is fine.
void createFolders(const std::filesystem::path& folder);

// Sets the modification time of a file or a folder (milliseconds since 1970-01-01T00:00:00Z).
void setLastModified(const std::filesystem::path& path, std::int64_t millis);

// A wall-clock date and time of the machine's time zone, fields in their normal ranges.
struct CivilTime {
    int year, month, day, hour, minute, second;
};
// The instant that the machine's zone shows as that date and time (its rules for that year).
std::int64_t localTimeToMillis(const CivilTime& local);

// Why an entry name cannot be a path of this system (empty when it can).
std::string invalidNameReason(std::string_view utf8Name);

// A path in UTF-8, for messages.
std::string pathText(const std::filesystem::path& path);

}  // namespace atualizador::core::zipplatform
