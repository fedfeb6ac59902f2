#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace atualizador::core {

// The update package's size estimate and its extraction, both reading the package as a ZIP stream
// (local headers in file order; the central directory is never read). No state, no log.
class ZipUtil {
public:
    // Told about every block of bytes that the extraction writes.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void add(std::int64_t bytes, const std::string& message) = 0;
    };

    ZipUtil() = delete;

    // The sum of the declared sizes (at least 1) of the entries that are not folders. Reads the whole
    // package, so damaged data fails here already (IOException).
    static std::int64_t estimateUncompressed(const std::filesystem::path& zip);

    // Writes every entry over dest (absolute and normalised), in package order, applying the
    // entries' times. An entry that would land outside dest ends the extraction with IOException
    // "Zip traversal: <name>"; what the earlier entries wrote stays. Nothing is ever deleted.
    static void extractWithProgress(const std::filesystem::path& zip, const std::filesystem::path& dest,
                                    Progress& progress);

    static constexpr const char* kProgressMessage = "Etapa 2: extraindo arquivos...";
    static constexpr std::size_t kCopyBufferSize = 65536;
};

}  // namespace atualizador::core
