#include "atualizador/util/WholeFile.h"

#include <windows.h>

#include <algorithm>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/IOFailure.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;

namespace atualizador::util {

ScopedFileHandle openForReading(const fs::path& file) {
    ScopedFileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) failOnAction("Não foi possível abrir", file, lastErrorText());
    return handle;
}

void readAll(HANDLE file, const fs::path& name, std::string& out) {
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) failOnAction("Falha ao ler", name, lastErrorText());
        if (n == 0) return;
        out.append(buffer, n);
    }
}

fs::path temporarySibling(const fs::path& file) { return fs::path(file.native() + L".tmp"); }

void replaceWhole(const fs::path& file, std::string_view bytes) {
    fs::path temporary = temporarySibling(file);
    {
        ScopedFileHandle out(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) failOnAction("Não foi possível criar", temporary, lastErrorText());
        while (!bytes.empty()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
            DWORD written = 0;
            if (!::WriteFile(out.get(), bytes.data(), chunk, &written, nullptr)) {
                failOnAction("Falha ao gravar", temporary, lastErrorText());
            }
            bytes.remove_prefix(written);
        }
        // The rename must not reach the disk before the data does, or a power cut could leave an
        // empty file under the real name.
        if (!::FlushFileBuffers(out.get())) failOnAction("Falha ao descarregar no disco", temporary, lastErrorText());
    }
    if (!::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = lastErrorText();
        throw exceptions::IOException("Não foi possível substituir " + pathText(file) + " por " + pathText(temporary) +
                                      ": " + reason);
    }
}

}  // namespace atualizador::util
