#pragma once

#include <string>

#include "atualizador/core/UpdateService.h"

namespace atualizador::remote {

// The package host at a base URL (ends in "/"): a package's metadata comes from
// requestPackageInfo(baseUrl + zipName).
class PackageHostClient : public core::UpdateService::PackageHost {
public:
    explicit PackageHostClient(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}
    core::UpdateService::PackageInfo packageInfo(const std::string& zipName) override;

private:
    const std::string baseUrl_;
};

}  // namespace atualizador::remote
