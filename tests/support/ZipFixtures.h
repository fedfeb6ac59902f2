#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace atualizador::testing {

// A package made at build time by tests/core/zip_fixtures.py (build/zip-fixtures/<name>).
std::filesystem::path zipFixture(const std::string& name);
// What the tool was given for a file entry of a sound package.
std::string zipFixtureContent(const std::string& package, const std::string& entryName);

// A file's or folder's modification time in milliseconds since 1970-01-01T00:00:00Z.
std::int64_t modificationMillis(const std::filesystem::path& path);

}  // namespace atualizador::testing
