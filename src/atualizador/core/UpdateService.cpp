#include "atualizador/core/UpdateService.h"

namespace atualizador::core {

util::Logger& UpdateService::log() {
    static util::Logger& logger = util::Logger::get("atualizador.core.UpdateService");
    return logger;
}

UpdateService::UpdateService(RemoteFactory& remoteFactory, PackageHost& packageHost, StageProgress& stage,
                             Notifier& notify)
    : remoteFactory_(remoteFactory), packageHost_(packageHost), stage_(stage), notify_(notify) {}

void UpdateService::runAll(const std::string& zipName, const std::string& exeName) {
    etapa1Libs();
    etapa2Zip(zipName);
    validarTudo(exeName);
}

std::string UpdateService::listText(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i];
    }
    return out + "]";
}

}  // namespace atualizador::core
