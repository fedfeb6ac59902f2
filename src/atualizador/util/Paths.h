#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace atualizador::util {

// Paths are built from and shown as UTF-8 text (std::filesystem would use the ANSI code page).
std::filesystem::path toPath(std::string_view utf8);
std::string pathText(const std::filesystem::path& path);

// Made absolute against the working directory and normalised lexically: "." dropped, ".." removes
// the segment before it (never climbing above the root), no trailing separator but on a root.
// Nothing is looked up on disk.
std::filesystem::path absoluteNormal(const std::filesystem::path& path);

// Windows' path rules: no reserved character (< > " | ? *), no ':' but after a drive letter, no
// control character, no name that ends in a blank. Returns the reason when the text is rejected.
// The host build (fuzzing, benchmarks) refuses only what its file systems refuse: a NUL character.
std::string invalidPathReason(std::string_view utf8);
#if defined(_WIN32)
std::string invalidPathReason(std::wstring_view text);
#endif

}  // namespace atualizador::util
