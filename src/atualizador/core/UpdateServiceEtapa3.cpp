// Stage 3: the library folder is checked against the server's listing, name by name and size by
// size, and the ERP's executable must stand in the base folder.
#include <stdexcept>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/ExcecaoAtualizador.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

// The listed name or the executable's name joined to a folder. A name that Windows cannot take as a
// path fails as the command line's --path does.
fs::path joined(const fs::path& folder, const std::string& name) {
    std::string reason = util::invalidPathReason(name);
    if (!reason.empty()) throw std::invalid_argument(reason);
    return (folder / util::toPath(name)).make_preferred();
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
        if (!util::existsFollowingLinks(lib)) {
            faltando.push_back(name);
            log().warn("Biblioteca faltando: {}", name);
            continue;
        }
        const std::int64_t local = util::sizeFollowingLinks(lib);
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
    if (!util::existsFollowingLinks(exe)) {
        log().error("Executável principal não encontrado: {}", util::pathText(exe));
        throw exceptions::ExcecaoAtualizador("Executável principal não encontrado após extração: " +
                                             util::pathText(exe));
    }
    log().info("Validação concluída com sucesso.");
}

}  // namespace atualizador::core
