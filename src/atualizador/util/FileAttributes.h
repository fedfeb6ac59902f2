#pragma once

#include <cstdint>
#include <filesystem>

#include "atualizador/util/Instant.h"

// What the file system tells about a path, links followed. Failures are IOException
// "<what>: <path> (<reason>)" with the system's reason.
namespace atualizador::util {

struct BasicFileAttributes {
    Instant lastModified;  // to the file system's precision (100 ns on NTFS)
    std::int64_t size = 0;
};

// Both from one look at the file; "Não foi possível ler os atributos do arquivo" when it fails.
BasicFileAttributes readBasicAttributes(const std::filesystem::path& file);

// Whether something is there; a path whose existence cannot be determined counts as missing.
bool existsFollowingLinks(const std::filesystem::path& path);
// The size that the file system reports for what is there; for a folder, what it reports for a
// folder (0 on NTFS and under Wine). "Não foi possível ler o tamanho do arquivo" when it fails.
std::int64_t sizeFollowingLinks(const std::filesystem::path& path);
// -1 when nothing exists there; fails when existence ("Não foi possível ler o arquivo") or size
// cannot be determined.
std::int64_t sizeIfExists(const std::filesystem::path& file);

}  // namespace atualizador::util
