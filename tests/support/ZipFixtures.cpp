#include "support/ZipFixtures.h"

#include <windows.h>

#include <stdexcept>

#include "atualizador/util/Paths.h"
#include "atualizador/util/WinHandles.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace atualizador::testing {

namespace {
fs::path fixturesDir() { return fs::path(ATUALIZADOR_BINARY_DIR) / "zip-fixtures"; }
}  // namespace

fs::path zipFixture(const std::string& name) { return fixturesDir() / name; }

std::string zipFixtureContent(const std::string& package, const std::string& entryName) {
    fs::path file = fixturesDir() / "content" / package / util::toPath(entryName);
    if (!fs::is_regular_file(file)) throw std::runtime_error("no content for " + package + "/" + entryName);
    return readFile(file);
}

std::int64_t modificationMillis(const fs::path& path) {
    util::ScopedFileHandle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILETIME written{};
    if (!handle || !::GetFileTime(handle.get(), nullptr, nullptr, &written)) {
        throw std::runtime_error("cannot read the time of " + util::pathText(path));
    }
    auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    return (ticks - 116444736000000000LL) / 10000;
}

}  // namespace atualizador::testing
