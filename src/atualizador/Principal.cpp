#include "atualizador/Principal.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Resources.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/GuiThread.h"
#include "atualizador/views/Theme.h"
#include "atualizador/views/UiScale.h"

namespace atualizador {

// Obtaining the first logger configures logging: the log file is open before the command line is read.
util::Logger& Principal::log = util::Logger::get("atualizador.Principal");

void Principal::main(const std::vector<std::wstring>& args) {
    core::CliConfig config = core::CliConfig::parse(args);

    if (config.logLevel()) util::Log::setRootLevel(*config.logLevel());

    const wchar_t* variable = _wgetenv(L"ZELMARI_UI_SCALE");
    if (variable && !util::isBlank(std::wstring_view(variable))) {
        views::UiScale::set(util::narrow(util::trim(std::wstring_view(variable))));
    } else if (config.uiScale()) {
        views::UiScale::set(views::UiScale::numberText(*config.uiScale()));
    }
    log.info("{}={}", views::UiScale::kSettingName, views::UiScale::get().value_or("null"));

    views::GuiThread::post([config] { startUp(config); });
}

void Principal::startUp(const core::CliConfig& config) {
    (void)config;
    views::Theme::registerSheets();
    views::Theme::install();
}

std::string Principal::versionFromRecord(const std::string& record) {
    std::string version;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        std::string t = util::trim(line);
        if (t.empty() || t[0] == '#' || t[0] == '!') continue;
        size_t sep = t.find_first_of("=:");
        std::string key = util::trim(t.substr(0, sep));
        if (key == "version") version = sep == std::string::npos ? "" : util::trim(t.substr(sep + 1));
    }
    bool hasDigit = version.find_first_of("0123456789") != std::string::npos;
    return hasDigit ? version : "0.0";
}

std::string Principal::getVersao() {
    auto record = util::loadResource(L"VERSION_PROPERTIES");
    if (!record) {
        exceptions::IOException failure("recurso \".properties\" não encontrado no programa");
        std::fprintf(stderr, "%s\n", exceptions::describe(failure).c_str());
        return "0.0";
    }
    return versionFromRecord(*record);
}

}  // namespace atualizador
