#include <exception>

#include "atualizador/core/Config.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/ExceptionMessage.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/Dialogs.h"
#include "atualizador/views/ErpStart.h"

namespace atualizador::views {

void Atualizador::iniciarErpZelmari() {
    if (!RESTART) {
        log.info("Configuração de reinício desativada (RESTART=false).");
        return;
    }
    auto property = util::ProcessProperties::get(core::Config::kBasePathProperty);
    const std::filesystem::path base = util::absoluteNormal(util::toPath(property.value_or(".")));
    // An absolute EXE stays as it is.
    const std::filesystem::path executable = base / util::toPath(EXE);
    log.info("Iniciando ERP a partir de: {}", util::pathText(executable));

    std::exception_ptr first;
    try {
        std::error_code ec;
        if (!std::filesystem::exists(executable, ec)) {
            throw exceptions::IOException("Executável não encontrado: " + util::pathText(executable));
        }
        ErpStart::startDetached(executable, base);
        log.info("ERP iniciado com sucesso.");
        return;
    } catch (...) {
        first = std::current_exception();
    }
    log.error(first, "Falha ao iniciar ERP: {}", util::messageOrNull(first));

    std::exception_ptr second;
    try {
        ErpStart::openWithShell(executable, base);
        log.info("ERP iniciado via Desktop API.");
        return;
    } catch (...) {
        second = std::current_exception();
    }
    log.error(second, "Falha no fallback para iniciar ERP: {}", util::messageOrNull(second));
    Dialogs::message(window_, "Erro ao iniciar o sistema:\n" + util::messageOrNull(first), "Erro ao reiniciar",
                     Dialogs::Icon::Error);
}

}  // namespace atualizador::views
