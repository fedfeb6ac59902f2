#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "atualizador/util/Instant.h"
#include "atualizador/util/NativeFile.h"

// A file's modification time: Windows' count of it, and setting it.
namespace atualizador::util {

// Windows' file time (FILETIME, and the NTFS time field of ZIP entries): 100 ns ticks since
// 1601-01-01T00:00:00Z.
Instant instantOfFileTime(std::uint64_t ticks);
// The file time of an instant, rounded down to the tick, when SetFileTime can take it: 0 to
// 2^63 - 1 (it reads the count as signed).
std::optional<std::uint64_t> fileTimeOf(const Instant& instant);

// Sets the modification time of an open file, or of a file or folder by its path (a file or folder
// that another program holds open included); the access time stays. `error` tells why not:
// std::errc::value_too_large for a time that the file system cannot hold, else the system's error.
void setLastModified(NativeFile file, const Instant& time, std::error_code& error) noexcept;
void setLastModified(const std::filesystem::path& path, const Instant& time, std::error_code& error) noexcept;

// The same for a path, failing with IOException as failedToSetLastModified words it.
void setLastModified(const std::filesystem::path& path, const Instant& time);

// IOException "Data fora do intervalo aceito pelo sistema de arquivos: <time, ISO-8601>" for a time
// out of range, else "Não foi possível definir a data de modificação: <path> (<reason>)".
[[noreturn]] void failedToSetLastModified(const std::filesystem::path& path, const Instant& time,
                                          const std::error_code& error);

// The text of a time that the file system cannot hold, the time shown as the caller shows it.
std::string outOfFileTimeRange(std::string_view shownTime);

}  // namespace atualizador::util
