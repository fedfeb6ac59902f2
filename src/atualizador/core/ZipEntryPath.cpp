/*
 * Turns the name stored in a package into a path under a destination folder: the name is checked,
 * joined and normalised first, so ".." is already resolved when the comparison with that folder
 * runs.
 */
#include "atualizador/core/ZipEntryPath.h"

#include "atualizador/core/ZipPlatform.h"
#include "atualizador/exceptions/IOException.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

bool startsWith(const fs::path& path, const fs::path& prefix) {
    auto p = path.begin();
    for (const fs::path& component : prefix) {
        // A trailing separator gives an empty last component; it adds nothing to compare.
        if (component.empty()) continue;
        // Whole components are compared, so with the prefix /app the path /app2/x fails although
        // its text begins with /app.
        if (p == path.end() || !zipplatform::sameComponent(*p, component)) return false;
        ++p;
    }
    return true;
}

}  // namespace

fs::path entryDestination(const fs::path& dest, const std::string& entryName) {
    std::string reason = zipplatform::invalidNameReason(entryName);
    if (!reason.empty()) throw exceptions::IOException(reason);
    // The char8_t type makes fs::path read the bytes as UTF-8, not in the narrow encoding of the
    // system.
    const std::u8string utf8(entryName.begin(), entryName.end());
    fs::path out = (dest / fs::path(utf8)).lexically_normal();
    // "docs/" names the folder docs.
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    if (!startsWith(out, dest)) throw exceptions::IOException("Zip traversal: " + entryName);
    return out;
}

}  // namespace atualizador::core
