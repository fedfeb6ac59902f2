#include "atualizador/core/Config.h"

#include <cstdlib>

#include "atualizador/util/ErpUtil.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"

#ifndef ATUALIZADOR_API_BASE_URL
#define ATUALIZADOR_API_BASE_URL "https://atualizacao.zelmari.com.br/api/v1"
#endif
#ifndef ATUALIZADOR_PACKAGE_BASE_URL
#define ATUALIZADOR_PACKAGE_BASE_URL "https://download.zelmari.com.br/atualizador/"
#endif

namespace atualizador::core {

namespace {
std::string settingOr(const wchar_t* variable, const char* builtIn) {
    const wchar_t* value = _wgetenv(variable);
    if (value && !util::isBlank(std::wstring_view(value))) return util::trim(util::narrow(value));
    return builtIn;
}
}  // namespace

std::filesystem::path Config::basePath() {
    auto property = util::ProcessProperties::get(kBasePathProperty);
    std::string text = property && !util::isBlank(*property) ? *property : util::ErpUtil::PASTA_LOCAL_APP();
    return util::absoluteNormal(util::toPath(text));
}

std::filesystem::path Config::libsDir() { return basePath() / L"lib"; }

std::string Config::baseHttpUrl() { return settingOr(L"ZELMARI_API_BASE_URL", ATUALIZADOR_API_BASE_URL); }

std::string Config::packageBaseUrl() { return settingOr(L"ZELMARI_PACKAGE_BASE_URL", ATUALIZADOR_PACKAGE_BASE_URL); }

}  // namespace atualizador::core
