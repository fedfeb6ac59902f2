#include "atualizador/util/FileIO.h"

#include <windows.h>

#include <algorithm>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& file, DWORD code) {
    throw exceptions::IOException(what + " " + pathText(file) + ": " + win32ErrorText(code));
}

}  // namespace

ScopedFileHandle openForReading(const fs::path& file) {
    ScopedFileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) fail("Não foi possível abrir", file, ::GetLastError());
    return handle;
}

void readAll(HANDLE file, const fs::path& name, std::string& out) {
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) fail("Falha ao ler", name, ::GetLastError());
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
        if (!out) fail("Não foi possível criar", temporary, ::GetLastError());
        while (!bytes.empty()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
            DWORD written = 0;
            if (!::WriteFile(out.get(), bytes.data(), chunk, &written, nullptr)) {
                fail("Falha ao gravar", temporary, ::GetLastError());
            }
            bytes.remove_prefix(written);
        }
        // The rename must not reach the disk before the data does, or a power cut could leave an
        // empty file under the real name.
        if (!::FlushFileBuffers(out.get())) fail("Falha ao descarregar no disco", temporary, ::GetLastError());
    }
    if (!::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = ::GetLastError();
        throw exceptions::IOException("Não foi possível substituir " + pathText(file) + " por " +
                                      pathText(temporary) + ": " + win32ErrorText(code));
    }
}

}  // namespace atualizador::util
