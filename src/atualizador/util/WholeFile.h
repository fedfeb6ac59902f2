#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "atualizador/util/WinHandles.h"

// A file read or replaced as a whole (the ERP's properties file). Failures are IOException
// "<action> <file>: <reason>" with the system's reason.
namespace atualizador::util {

// Opens a file for reading, sharing it with every other reader and writer (the ERP may hold it).
ScopedFileHandle openForReading(const std::filesystem::path& file);

// Appends the file's bytes to out. On a failure (IOException) out keeps the bytes read before it.
void readAll(HANDLE file, const std::filesystem::path& name, std::string& out);

// The sibling that replaceWhole writes first: the file's name with ".tmp" appended.
std::filesystem::path temporarySibling(const std::filesystem::path& file);

// Writes bytes whole into the temporary sibling (created, or emptied when it exists), flushes it to
// disk, and moves it over the file in one rename, so that the file is either the old one or the
// new one, never a part. On a failure (IOException) the file is untouched and the sibling is left
// as it is.
void replaceWhole(const std::filesystem::path& file, std::string_view bytes);

}  // namespace atualizador::util
