#include "atualizador/core/ZipUtil.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>

#include "atualizador/core/FileByteSource.h"
#include "atualizador/core/ZipEntryPath.h"
#include "atualizador/core/ZipStreamReader.h"
#include "atualizador/exceptions/Failure.h"
#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/FileTime.h"
#include "atualizador/util/FileWriter.h"
#include "atualizador/util/Folders.h"
#include "atualizador/util/IOFailure.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"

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

// An entry's time (milliseconds since 1970) that could not be set is reported, and the extraction
// goes on.
void reportTime(const fs::path& out, const char* what, std::int64_t millis, const std::error_code& error) {
    const std::string reason = error == std::make_error_code(std::errc::value_too_large)
                                   ? util::outOfFileTimeRange(std::to_string(millis) + " ms")
                                   : util::errorText(error);
    util::writeConsoleLine(stderr, std::string("[ZipUtil] ") + what + util::pathText(out) + ": " + reason);
}

}  // namespace

std::int64_t ZipUtil::estimateUncompressed(const fs::path& zip) {
    FileByteSource file(zip);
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
    FileByteSource file(zip);
    withClose(file, [&] {
        ZipStreamReader reader(file);
        const auto buffer = std::make_unique<std::uint8_t[]>(kCopyBufferSize);
        const std::string message = kProgressMessage;
        fs::path lastFolder;
        while (const ZipEntry* entry = reader.nextEntry()) {
            const fs::path out = entryDestination(dest, entry->name);
            const std::int64_t time = entry->timeMillis;
            if (entry->directory) {
                util::createFolders(out);
                lastFolder = out;
                if (time >= 1) {
                    std::error_code error;
                    util::setLastModified(out, util::Instant::ofEpochMilli(time), error);
                    if (error) reportTime(out, "Falha ao aplicar timestamp à pasta ", time, error);
                }
                continue;
            }
            // Entries come folder by folder: asking for the same folder again costs a file-system
            // look-up per file (about 0.3 ms each under Wine) and changes nothing.
            if (out.has_parent_path() && out.parent_path() != lastFolder) {
                util::createFolders(out.parent_path());
                lastFolder = out.parent_path();
            }
            util::FileWriter output(out);
            withClose(output, [&] {
                while (std::size_t n = reader.read(buffer.get(), kCopyBufferSize)) {
                    if (util::isInterrupted()) {
                        throw util::interruptedIOException("Gravação interrompida: " + util::pathText(out));
                    }
                    output.write(buffer.get(), n);
                    progress.add(static_cast<std::int64_t>(n), message);
                }
                // Through the handle that wrote the file, which opening it again would cost: a
                // time set after the last write stays when the file is closed.
                if (time >= 1) {
                    std::error_code error;
                    output.setLastModified(util::Instant::ofEpochMilli(time), error);
                    if (error) reportTime(out, "Falha ao aplicar timestamp ao arquivo ", time, error);
                }
            });
        }
    });
}

}  // namespace atualizador::core
