// Stage 1: the library folder is brought in step with the server's listing, the pending jars
// downloaded in parallel and the jars that the listing no longer names removed.
#include <algorithm>
#include <regex>
#include <system_error>
#include <thread>

#include "atualizador/core/Config.h"
#include "atualizador/core/DownloadPool.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/ExecutionException.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/Folders.h"
#include "atualizador/util/PathContainment.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

// Where a listed name lands in the library folder.
util::Placement placementInLibs(const fs::path& libsDir, const std::string& name) {
    return util::placementIn(util::absoluteNormal(libsDir), util::absoluteNormal(libsDir / util::toPath(name)));
}

std::size_t poolThreads() {
    unsigned processors = std::thread::hardware_concurrency();
    return std::max<std::size_t>(2, processors);
}

}  // namespace

void UpdateService::listarArquivosNaPasta(const std::string& pattern, const fs::path& folder,
                                          std::vector<std::string>& names) {
    const std::regex match(pattern);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        if (!it->is_regular_file(entryEc)) continue;
        std::string name = util::pathText(it->path().filename());
        if (std::regex_match(name, match)) names.push_back(name);
    }
}

void UpdateService::etapa1Libs() {
    log().info("Etapa 1: Verificando bibliotecas do sistema...");
    notify_.message("Verificando bibliotecas do sistema, aguarde...");

    const fs::path libsDir = Config::libsDir();
    log().info("Pasta de libs: {}", util::pathText(libsDir));
    util::createFolders(libsDir);

    std::vector<std::string> locais;
    listarArquivosNaPasta(".*\\.jar", libsDir, locais);
    log().debug("Libs locais encontradas: {}", listText(locais));

    std::unique_ptr<RemoteClient> client = remoteFactory_.open();
    log().info("Obtendo lista de libs remotas via API...");
    const std::vector<RemoteClient::RemoteJar> remotas = client->listLibFolderWithSize();

    std::vector<RemoteClient::RemoteJar> pendentes;
    for (const auto& remota : remotas) {
        const std::string name = remota.name().value_or("");
        const fs::path file = libsDir / util::toPath(name);
        // A device or stream name is not looked up (for a device that would already open it): it
        // is pending, and its download task refuses it.
        const util::Placement placement = placementInLibs(libsDir, name);
        const bool lookUp = placement != util::Placement::Device && placement != util::Placement::Stream;
        const std::int64_t local = lookUp && util::existsFollowingLinks(file) ? util::sizeFollowingLinks(file) : -1;
        if (local < 0 || local != remota.size()) {
            log().info("Lib pendente ou divergente: {} (size esperado={}, atual={})", name, remota.size(),
                       std::max<std::int64_t>(local, 0));
            pendentes.push_back(remota);
        }
    }

    if (pendentes.empty()) {
        log().info("Nenhuma biblioteca pendente para download.");
        stage_.begin(1, "Etapa 1: nenhuma lib pendente");
        stage_.add(1, std::nullopt);
        stage_.finish("Etapa 1 concluída (nenhuma lib pendente)");
        return;
    }

    std::int64_t totalBytes = 0;
    bool allSized = true;
    for (const auto& p : pendentes) {
        totalBytes += std::max<std::int64_t>(0, p.size());
        allSized = allSized && p.size() > 0;
    }
    const bool sizeKnown = totalBytes > 0 && allSized;
    log().info("Total de libs para baixar: {} ({} bytes)", pendentes.size(), totalBytes);

    const auto count = static_cast<std::int64_t>(pendentes.size());
    stage_.begin(sizeKnown ? totalBytes : count, "Etapa 1: baixando " + std::to_string(count) + " libs");

    const std::size_t threads = poolThreads();
    log().debug("Baixando libs com até {} threads simultâneas", threads);
    {
        DownloadPool pool(threads, "libs-");
        std::vector<std::function<void()>> tasks;
        for (const auto& entry : pendentes) {
            tasks.push_back([this, libsDir, entry, sizeKnown] { baixarLib(libsDir, entry, sizeKnown); });
        }
        std::vector<std::exception_ptr> failures = pool.invokeAll(std::move(tasks));
        // All tasks have ended: the pool is shut down on both ways out of this block.
        pool.shutdownNow();
        for (const auto& failure : failures) {
            if (failure) throw exceptions::ExecutionException(failure);
        }
    }

    // NTFS takes Lib.jar and lib.jar for one file: a listed lib.jar was compared with, and
    // downloaded into, the local Lib.jar.
    std::vector<fs::path> listedNames;
    for (const auto& remota : remotas) listedNames.push_back(util::toPath(remota.name().value_or("")));
    std::vector<std::string> obsoletas;
    for (const auto& local : locais) {
        const fs::path localName = util::toPath(local);
        bool listed = std::any_of(listedNames.begin(), listedNames.end(),
                                  [&](const fs::path& listedName) { return util::sameName(localName, listedName); });
        if (!listed) obsoletas.push_back(local);
    }
    for (const auto& name : obsoletas) {
        fs::path file = libsDir / util::toPath(name);
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        log().info("Removendo lib obsoleta: {}", name);
        if (!fs::remove(file, ec) || ec) log().warn("Falha ao remover lib obsoleta: {}", name);
    }

    stage_.finish("Etapa 1 concluída");
}

void UpdateService::baixarLib(const fs::path& libsDir, const RemoteClient::RemoteJar& entry, bool sizeKnown) {
    const std::string name = entry.name().value_or("");
    const fs::path target = libsDir / util::toPath(name);
    // The listing comes from the network: a name must place the file inside the library folder, as
    // a file of the disk.
    switch (placementInLibs(libsDir, name)) {
        case util::Placement::Inside:
            break;
        case util::Placement::Device:
            throw exceptions::IOException("Nome de lib recusado, nome reservado a dispositivo do Windows: " + name);
        case util::Placement::Stream:
            throw exceptions::IOException("Nome de lib recusado, fluxo de dados alternativo (':'): " + name);
        case util::Placement::Outside:
        case util::Placement::Folder:
            throw exceptions::IOException("Nome de lib recusado, fora da pasta de libs: " + name);
    }
    std::unique_ptr<RemoteClient> client = remoteFactory_.open();
    util::createFolders(util::absoluteNormal(target).parent_path());
    log().info("Baixando lib: {}", name);

    const std::string remotePath = "sistema/lib/" + name;
    if (sizeKnown) {
        client->downloadFile(remotePath, target, [this](std::int64_t n) {
            if (n > 0) stage_.add(n, std::string("Etapa 1: baixando libs..."));
        });
    } else {
        client->downloadFile(remotePath, target);
        stage_.add(1, std::string("Etapa 1: baixando libs..."));
    }
    log().debug("Download concluído: {}", name);
}

}  // namespace atualizador::core
