#include "atualizador/Principal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/ErpProp.h"
#include "atualizador/util/PropertiesFormatError.h"
#include "atualizador/util/PropertiesReader.h"
#include "atualizador/util/Resources.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/GuiThread.h"
#include "atualizador/views/ProcessExit.h"
#include "atualizador/views/Theme.h"
#include "atualizador/views/ScaleSetting.h"

namespace atualizador {

// Obtaining the first logger configures logging: the log file is open before the command line is read.
util::Logger& Principal::log = util::Logger::get("atualizador.Principal");
std::unique_ptr<util::ErpProp> Principal::EProp;

void Principal::main(const std::vector<std::wstring>& args) {
    core::CliConfig config = core::CliConfig::parse(args);

    if (config.logLevel()) util::Log::setRootLevel(*config.logLevel());

    const wchar_t* variable = _wgetenv(L"ZELMARI_UI_SCALE");
    if (variable && !util::isBlank(std::wstring_view(variable))) {
        views::ScaleSetting::set(util::narrow(util::trim(std::wstring_view(variable))));
    } else if (config.uiScale()) {
        views::ScaleSetting::set(views::ScaleSetting::numberText(*config.uiScale()));
    }
    log.info("{}={}", views::ScaleSetting::kSettingName, views::ScaleSetting::get().value_or("null"));

    views::GuiThread::post([config] {
        try {
            startUp(config);
        } catch (...) {
            // Without its window the program cannot go on: reported like a failure of main.
            std::exception_ptr failure = std::current_exception();
            log.error(failure, "Falha ao iniciar o atualizador");
            util::writeConsoleLine(stderr, "Exception in thread \"gui\" " + exceptions::describeChain(failure));
            views::ProcessExit::now(1);
        }
    });
}

void Principal::startUp(const core::CliConfig& config) {
    views::Theme::registerSheets();
    views::Theme::install();
    EProp = std::make_unique<util::ErpProp>(config.basePath());
    // The window lives until the process ends (by exit, never by closing it).
    static std::unique_ptr<views::Atualizador> window;
    window = std::make_unique<views::Atualizador>(config, getVersao, EProp.get(), views::Atualizador::defaultEngine);
    window->setVisible(true);
}

std::string Principal::versionFromRecord(const std::string& record) {
    util::properties::ReadResult text = util::properties::read(record);
    if (text.formatError) throw util::PropertiesFormatError(*text.formatError);
    auto found = text.entries.find(u"version");
    if (found == text.entries.end()) return "0.0";
    const std::u16string& version = found->second;
    bool hasDigit = std::any_of(version.begin(), version.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    return hasDigit ? util::narrow(std::wstring(version.begin(), version.end())) : "0.0";
}

std::string Principal::getVersao() {
    try {
        auto record = util::loadResource(L"VERSION_PROPERTIES");
        if (!record) throw exceptions::IOException("recurso \".properties\" não encontrado no programa");
        return versionFromRecord(*record);
    } catch (const exceptions::Failure& failure) {
        util::writeConsoleLine(stderr, exceptions::describe(failure));
        return "0.0";
    }
}

}  // namespace atualizador
