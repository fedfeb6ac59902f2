#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "atualizador/core/UpdateService.h"
#include "atualizador/remote/ClienteApi.h"

namespace atualizador::testing {

// The update service's client factory over the real API client: every open() makes a new
// ClienteApi for `url` with `settings` and counts it. `wrap`, when set, receives each client and
// answers the one handed out (a test's look at the downloads). Safe from several threads at once,
// as stage 1 calls it; set the fields before the service runs.
class CountingClientFactory : public core::UpdateService::RemoteFactory {
public:
    using Wrap = std::function<std::unique_ptr<core::RemoteClient>(std::unique_ptr<core::RemoteClient>)>;

    explicit CountingClientFactory(std::string url, remote::ClienteApiSettings settings = {})
        : url(std::move(url)), settings(settings) {}

    std::unique_ptr<core::RemoteClient> open() override {
        ++opened;
        auto client = std::make_unique<remote::ClienteApi>(url, settings);
        if (!wrap) return client;
        return wrap(std::move(client));
    }

    std::string url;
    remote::ClienteApiSettings settings;
    Wrap wrap;
    std::atomic<int> opened{0};
};

}  // namespace atualizador::testing
