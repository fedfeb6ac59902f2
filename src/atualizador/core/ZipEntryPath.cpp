#include "atualizador/core/ZipEntryPath.h"

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/PathContainment.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;

namespace atualizador::core {

fs::path entryDestination(const fs::path& dest, const std::string& entryName) {
    std::string reason = util::invalidPathReason(entryName);
    if (!reason.empty()) throw exceptions::IOException(reason);
    const std::u8string utf8(entryName.begin(), entryName.end());
    fs::path out = (dest / fs::path(utf8)).lexically_normal();
    // "docs/" names the folder docs.
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    switch (util::placementIn(dest, out)) {
        case util::Placement::Outside:
            throw exceptions::IOException("Zip traversal: " + entryName);
        case util::Placement::Device:
            throw exceptions::IOException("Entrada do pacote com nome reservado a dispositivo do Windows: " + entryName);
        case util::Placement::Stream:
            throw exceptions::IOException("Entrada do pacote com fluxo de dados alternativo (':'): " + entryName);
        case util::Placement::Folder:
        case util::Placement::Inside:
            break;
    }
    return out;
}

}  // namespace atualizador::core
