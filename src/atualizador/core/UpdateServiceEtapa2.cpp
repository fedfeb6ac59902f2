// Stage 2: the update package is brought in step with the package host's copy and extracted over
// the base folder.
#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/core/ZipUtil.h"
#include "atualizador/util/ErpUtil.h"
#include "atualizador/util/ExceptionMessage.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/FileTime.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/Rfc1123.h"
#include "atualizador/util/Text.h"

namespace fs = std::filesystem;

namespace atualizador::core {

namespace {

constexpr std::int64_t kToleranceMillis = 60000;
constexpr const char* kBaixando = "Etapa 2: baixando pacote...";

// The extraction reports to the stage progress as it is.
class StageProgressSink : public ZipUtil::Progress {
public:
    explicit StageProgressSink(StageProgress& stage) : stage_(stage) {}
    void add(std::int64_t bytes, const std::string& message) override { stage_.add(bytes, message); }

private:
    StageProgress& stage_;
};

}  // namespace

void UpdateService::etapa2Zip(const std::string& zipName) {
    log().info("Etapa 2: Verificando arquivos de atualização...");
    notify_.message("Verificando arquivos de atualização");

    const PackageInfo info = packageHost_.packageInfo(zipName);
    log().debug("lastModified (millis) recebido: {}", info.lastModifiedMillis);
    log().debug("Header Last-Modified bruto: {}", info.lastModifiedRaw.value_or("null"));

    std::optional<util::Instant> remoteTime;
    if (info.lastModifiedMillis >= 1) {
        remoteTime = util::Instant::ofEpochMilli(info.lastModifiedMillis);
        log().debug("Usando lastModified lido pela conexão HTTP: {}", util::toIsoString(*remoteTime));
    } else if (info.lastModifiedRaw && !util::isBlank(*info.lastModifiedRaw)) {
        try {
            remoteTime = util::parseRfc1123(*info.lastModifiedRaw);
            log().debug("Parseado Last-Modified header RFC1123 -> {}", util::toIsoString(*remoteTime));
        } catch (const std::invalid_argument& e) {
            log().warn("Falha ao parsear Last-Modified header '{}': {}", *info.lastModifiedRaw, e.what());
        }
    }

    const fs::path zipPath = Config::basePath() / util::toPath(zipName);

    bool baixar = true;
    if (!remoteTime) {
        log().warn("Não foi possível obter last-modified remoto; forçando download do pacote {}", zipName);
    } else {
        const std::string& zone = util::ErpUtil::AMERICA_SAO_PAULO();
        const util::ZonedDateTime remote = util::ZonedDateTime::inZone(*remoteTime, zone);
        log().debug("Instant do servidor (UTC): {}", util::toIsoString(util::ZonedDateTime::utc(*remoteTime)));
        log().debug("Data/hora convertida para {}: {}", zone, util::toIsoString(remote));
        baixar = precisaBaixarZip(remote, info.contentLength, zipPath);
        log().info("Precisa baixar zip? {}", baixar);
    }

    std::unique_ptr<RemoteClient> client = remoteFactory_.open();
    if (baixar) {
        const std::int64_t announced = info.contentLength;
        log().info("Baixando arquivo {} ({} bytes)...", zipName, announced);
        stage_.begin(announced >= 1 ? announced : 0, kBaixando);
        // Summed over every attempt of the download: a repeated attempt counts its bytes again.
        std::int64_t downloaded = 0;
        client->downloadFile("sistema/" + zipName, zipPath, [&](std::int64_t n) {
            if (announced < 1) {
                stage_.add(0, std::string(kBaixando));
            } else {
                downloaded += n;
                stage_.setAbsolute(downloaded, kBaixando);
            }
        });
        log().info("Download concluído: {}", zipName);
        if (remoteTime) {
            try {
                util::setLastModified(zipPath, *remoteTime);
                const util::Instant applied = util::readBasicAttributes(zipPath).lastModified;
                log().debug("Aplicado lastModified ao ZIP {} -> {}", util::pathText(zipPath), util::toFileTimeString(applied));
            } catch (const std::exception& e) {
                log().warn("Falha ao definir lastModified no ZIP {}: {}", util::pathText(zipPath), util::messageOrNull(e));
            }
        }
    } else {
        log().info("Pacote já atualizado, download pulado.");
        stage_.begin(1, "Etapa 2: pacote já atualizado (download pulado)");
        stage_.add(1, std::nullopt);
    }

    log().info("Extraindo arquivos do pacote {}...", zipName);
    const std::int64_t estimate = ZipUtil::estimateUncompressed(zipPath);
    stage_.begin(std::max<std::int64_t>(1, estimate), ZipUtil::kProgressMessage);
    StageProgressSink sink(stage_);
    ZipUtil::extractWithProgress(zipPath, Config::basePath(), sink);
    stage_.finish("Etapa 2 concluída");
}

bool UpdateService::precisaBaixarZip(const util::ZonedDateTime& remote, std::int64_t remoteSize, const fs::path& local) {
    std::error_code ec;
    if (!fs::exists(local, ec)) {
        log().info("Arquivo local não existe: {}", util::pathText(local));
        return true;
    }
    const util::BasicFileAttributes attributes = util::readBasicAttributes(local);
    const util::Instant& localTime = attributes.lastModified;

    const std::int64_t diff = std::llabs(remote.instant.toEpochMilli() - localTime.toEpochMilli());
    const bool mesmoInstante = diff <= kToleranceMillis;
    const bool tamanhoConhecido = remoteSize >= 1;
    const bool mesmoTamanho = tamanhoConhecido && attributes.size == remoteSize;

    const std::string& zone = util::ErpUtil::AMERICA_SAO_PAULO();
    log().info("Comparando data de modificação:");
    log().info("   Remoto (America/Sao_Paulo): {} (UTC={})", util::toIsoString(remote),
               util::toIsoString(remote.instant));
    log().info("   Local  (America/Sao_Paulo): {} (UTC={})",
               util::toIsoString(util::ZonedDateTime::inZone(localTime, zone)), util::toIsoString(localTime));
    log().info("Diferença absoluta de tempo: {} ms (tolerância 60000 ms) -> mesmoInstante={}", diff, mesmoInstante);
    log().info("Comparando tamanhos: remoto={} bytes, local={} bytes, tamanhoConhecido={}, mesmoTamanho={}", remoteSize,
               attributes.size, tamanhoConhecido, mesmoTamanho);

    const bool decisao = !mesmoInstante || (tamanhoConhecido && !mesmoTamanho);
    log().info("Decisão final precisaBaixarZip: {}", decisao);
    return decisao;
}

}  // namespace atualizador::core
