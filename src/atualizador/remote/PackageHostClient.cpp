#include "atualizador/remote/PackageHostClient.h"

#include "atualizador/remote/PackageInfoRequest.h"

namespace atualizador::remote {

core::UpdateService::PackageInfo PackageHostClient::packageInfo(const std::string& zipName) {
    return requestPackageInfo(baseUrl_ + zipName);
}

}  // namespace atualizador::remote
