#include "atualizador/core/ZipUtil.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "atualizador/core/ZipEntryPath.h"
#include "atualizador/core/ZipPlatform.h"
#include "atualizador/core/ZipStreamReader.h"
#include "atualizador/exceptions/Failure.h"
#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/ExceptionMessage.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

// Runs body and closes file on every path. A failure to close while another failure leaves is
// attached to that one, which keeps precedence.
template <typename File, typename Body>
void withClose(File& file, Body&& body) {
    try {
        body();
    } catch (exceptions::Failure& leaving) {
        try {
            file.close();
        } catch (...) {
            leaving.addSuppressed(std::current_exception());
        }
        throw;
    } catch (...) {
        try {
            file.close();
        } catch (...) {
        }
        throw;
    }
    file.close();
}

// Sets a time and reports, without failing, when that cannot be done.
template <typename Set>
void applyTime(const fs::path& out, const char* what, Set&& set) {
    try {
        set();
    } catch (const std::exception& e) {
        util::writeConsoleLine(stderr, std::string("[ZipUtil] ") + what + zipplatform::pathText(out) + ": " +
                                           util::messageOrNull(e));
    }
}

}  // namespace

std::int64_t ZipUtil::estimateUncompressed(const fs::path& zip) {
    zipplatform::InputFile file(zip);
    std::int64_t total = 0;
    withClose(file, [&] {
        ZipStreamReader reader(file);
        while (const ZipEntry* entry = reader.nextEntry()) {
            if (!entry->directory && entry->declaredSize >= 1) total += entry->declaredSize;
        }
    });
    return total;
}

void ZipUtil::extractWithProgress(const fs::path& zip, const fs::path& dest, Progress& progress) {
    zipplatform::InputFile file(zip);
    withClose(file, [&] {
        ZipStreamReader reader(file);
        const auto buffer = std::make_unique<std::uint8_t[]>(kCopyBufferSize);
        const std::string message = kProgressMessage;
        fs::path lastFolder;
        while (const ZipEntry* entry = reader.nextEntry()) {
            const fs::path out = entryDestination(dest, entry->name);
            const std::int64_t time = entry->timeMillis;
            if (entry->directory) {
                zipplatform::createFolders(out);
                lastFolder = out;
                if (time >= 1) {
                    applyTime(out, "Falha ao aplicar timestamp à pasta ", [&] { zipplatform::setLastModified(out, time); });
                }
                continue;
            }
            // Entries come folder by folder: asking for the same folder again costs a file-system
            // look-up per file (about 0.3 ms each under Wine) and changes nothing.
            if (out.has_parent_path() && out.parent_path() != lastFolder) {
                zipplatform::createFolders(out.parent_path());
                lastFolder = out.parent_path();
            }
            zipplatform::OutputFile output(out);
            withClose(output, [&] {
                while (std::size_t n = reader.read(buffer.get(), kCopyBufferSize)) {
                    output.write(buffer.get(), n);
                    progress.add(static_cast<std::int64_t>(n), message);
                }
                // Through the handle that wrote the file, which opening it again would cost: a
                // time set after the last write stays when the file is closed.
                if (time >= 1) {
                    applyTime(out, "Falha ao aplicar timestamp ao arquivo ", [&] { output.setLastModified(time); });
                }
            });
        }
    });
}

}  // namespace atualizador::core
