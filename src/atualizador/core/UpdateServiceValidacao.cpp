#include <windows.h>

#include <stdexcept>
#include <system_error>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/ExcecaoAtualizador.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/WinHandles.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

// A path whose existence cannot be determined counts as missing.
bool existsFollowingLinks(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !ec;
}

// The size that the file system reports, links followed; for a folder, what it reports for a folder.
std::int64_t sizeFollowingLinks(const fs::path& path) {
    // Backup semantics open folders too; no access right beyond the attributes is needed.
    util::ScopedFileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) {
        throw exceptions::IOException("Não foi possível ler o tamanho de " + util::pathText(path) + ": " +
                                      util::win32ErrorText(::GetLastError()));
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// The listed name or the executable's name joined to a folder. A name that Windows cannot take as a
// path fails as the command line's --path does.
fs::path joined(const fs::path& folder, const std::string& name) {
    std::string reason = util::invalidPathReason(util::widen(name));
    if (!reason.empty()) throw std::invalid_argument(reason);
    return (folder / util::toPath(name)).make_preferred();
}

std::string listText(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i];
    }
    return out + "]";
}

}  // namespace

void UpdateService::validarTudo(const std::string& exeName) {
    log().info("Etapa 3: Validando integridade das bibliotecas e executável...");
    const std::vector<RemoteClient::RemoteJar> remotas = remoteFactory_.open()->listLibFolderWithSize();

    const fs::path libsDir = Config::libsDir();
    std::vector<std::string> faltando, divergentes;
    for (const auto& remota : remotas) {
        const std::string name = remota.name().value_or("");
        const fs::path lib = joined(libsDir, name);
        if (!existsFollowingLinks(lib)) {
            faltando.push_back(name);
            log().warn("Biblioteca faltando: {}", name);
            continue;
        }
        const std::int64_t local = sizeFollowingLinks(lib);
        if (local == remota.size()) continue;
        divergentes.push_back(name + " (local=" + std::to_string(local) + " remoto=" + std::to_string(remota.size()) +
                              ")");
        log().warn("Tamanho divergente para {}: local={} remoto={}", name, local, remota.size());
    }

    if (!faltando.empty() || !divergentes.empty()) {
        std::string message = "Validação de libs falhou.\n";
        if (!faltando.empty()) message += "Faltando: " + listText(faltando) + "\n";
        if (!divergentes.empty()) message += "Tamanho divergente: " + listText(divergentes) + "\n";
        throw exceptions::ExcecaoAtualizador(message);
    }

    const fs::path exe = joined(Config::basePath(), exeName);
    if (!existsFollowingLinks(exe)) {
        log().error("Executável principal não encontrado: {}", util::pathText(exe));
        throw exceptions::ExcecaoAtualizador("Executável principal não encontrado após extração: " +
                                             util::pathText(exe));
    }
    log().info("Validação concluída com sucesso.");
}

}  // namespace atualizador::core
