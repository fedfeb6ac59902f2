#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atualizador/core/RemoteClient.h"
#include "atualizador/core/StageProgress.h"
#include "atualizador/util/Log.h"
#include "atualizador/util/ZonedDateTime.h"

namespace atualizador::core {

// One update of the base folder: stage 1 (libraries), stage 2 (package), stage 3 (validation).
class UpdateService {
public:
    class Notifier {
    public:
        virtual ~Notifier() = default;
        virtual void message(const std::string& text) = 0;
    };
    class RemoteFactory {
    public:
        virtual ~RemoteFactory() = default;
        // A new client on every call; safe to call from several threads at once.
        virtual std::unique_ptr<RemoteClient> open() = 0;
    };

    // What the package host says about the package (stage 2's metadata request).
    struct PackageInfo {
        std::int64_t lastModifiedMillis = 0;       // 0: none
        std::int64_t contentLength = -1;           // -1: none
        std::optional<std::string> lastModifiedRaw;
    };
    // The package host, asked once per run by stage 2.
    class PackageHost {
    public:
        virtual ~PackageHost() = default;
        // What the host says about the package of this file name. Never fails: without an answer,
        // a PackageInfo with nothing in it.
        virtual PackageInfo packageInfo(const std::string& zipName) = 0;
    };

    UpdateService(RemoteFactory& remoteFactory, PackageHost& packageHost, StageProgress& stage, Notifier& notify);

    void runAll(const std::string& zipName, const std::string& exeName);

    void etapa1Libs();
    void etapa2Zip(const std::string& zipName);
    // Whether the local package must be replaced by the host's: it is missing, its time lies more
    // than 60000 ms from the host's (either way), or the host announces (>= 1) another size.
    // IOException when the local file exists but its attributes cannot be read.
    static bool precisaBaixarZip(const util::ZonedDateTime& remote, std::int64_t remoteSize,
                                 const std::filesystem::path& local);
    void validarTudo(const std::string& exeName);

    static void listarArquivosNaPasta(const std::string& pattern, const std::filesystem::path& folder,
                                      std::vector<std::string>& names);

private:
    static util::Logger& log();
    // "[a, b]": the names as the log lines and the validation's message list them.
    static std::string listText(const std::vector<std::string>& items);
    // One stage-1 download task, on a pool thread.
    void baixarLib(const std::filesystem::path& libsDir, const RemoteClient::RemoteJar& entry, bool sizeKnown);

    RemoteFactory& remoteFactory_;
    PackageHost& packageHost_;
    StageProgress& stage_;
    Notifier& notify_;
};

}  // namespace atualizador::core
