#include <exception>

#include "atualizador/exceptions/CancellationException.h"
#include "atualizador/exceptions/Failure.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/ErpProp.h"
#include "atualizador/util/ExceptionMessage.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/Dialogs.h"
#include "atualizador/views/ProcessExit.h"

namespace atualizador::views {

namespace {

// The engine's status lines go to the window's message label.
class MessageSink : public core::UpdateService::Notifier {
public:
    void message(const std::string& text) override { Atualizador::setMensagem(text); }
};

MessageSink& messageSink() {
    static MessageSink sink;
    return sink;
}

}  // namespace

Atualizador::ExecutaEtapas::ExecutaEtapas(Atualizador& window) : BackgroundTask<bool>("worker"), window_(window) {}

Atualizador::ExecutaEtapas::~ExecutaEtapas() { abandon(); }

bool Atualizador::ExecutaEtapas::doInBackground() {
    log.info("Iniciando processo de atualização...");
    UpdateRun run = window_.engine_(*window_.stage, messageSink());
    log.info("Executando atualização: ZIP={}, EXE={}", window_.ZIP, window_.EXE);
    run(window_.ZIP, window_.EXE);
    log.info("Atualização concluída.");
    return true;
}

void Atualizador::ExecutaEtapas::handleOutcome() {
    try {
        get();
        if (!window_.props_) throw exceptions::IOException("armazenamento de propriedades não iniciado");
        window_.props_->setBool(u"zelmari.updated", true);
        log.info("Processo de atualização finalizado com sucesso.");
        window_.iniciarErpZelmari();
    } catch (const exceptions::CancellationException&) {
        log.warn("Ações canceladas pelo usuário.");
    } catch (...) {
        // For a failed run this is the task's wrapper, whose message is the run's failure as
        // "<type>: <message>"; for a failure of the success steps, that failure itself.
        std::exception_ptr failure = std::current_exception();
        log.error(failure, "Problemas com o atualizador");
        Dialogs::message(nullptr, "Problemas com o atualizador, contate o suporte!\n" + util::messageOrNull(failure));
    }
}

void Atualizador::ExecutaEtapas::done() {
    try {
        handleOutcome();
    } catch (...) {
        // Whatever happens in the outcome's own handling, the process ends below.
    }
    log.info("Encerrando aplicação.");
    ProcessExit::now(0);
}

}  // namespace atualizador::views
