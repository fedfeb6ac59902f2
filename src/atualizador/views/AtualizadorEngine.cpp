#include <memory>

#include "atualizador/core/Config.h"
#include "atualizador/remote/ClienteApi.h"
#include "atualizador/remote/PackageHostClient.h"
#include "atualizador/views/Atualizador.h"

namespace atualizador::views {

namespace {

// A new client for the update API on every call; the base URL is read once, when the run's
// service is built. The clients are never closed.
class ClienteApiFactory : public core::UpdateService::RemoteFactory {
public:
    explicit ClienteApiFactory(std::string apiBaseUrl) : apiBaseUrl_(std::move(apiBaseUrl)) {}
    std::unique_ptr<core::RemoteClient> open() override { return std::make_unique<remote::ClienteApi>(apiBaseUrl_); }

private:
    const std::string apiBaseUrl_;
};

// Both base URLs are read once, when the run's service is built.
struct Engine {
    ClienteApiFactory factory;
    remote::PackageHostClient packageHost;
    core::UpdateService service;
    Engine(core::StageProgress& stage, core::UpdateService::Notifier& notify)
        : factory(core::Config::baseHttpUrl()),
          packageHost(core::Config::packageBaseUrl()),
          service(factory, packageHost, stage, notify) {}
};

}  // namespace

Atualizador::UpdateRun Atualizador::defaultEngine(core::StageProgress& stage, core::UpdateService::Notifier& notify) {
    auto engine = std::make_shared<Engine>(stage, notify);
    return [engine](const std::string& zip, const std::string& exe) { engine->service.runAll(zip, exe); };
}

}  // namespace atualizador::views
