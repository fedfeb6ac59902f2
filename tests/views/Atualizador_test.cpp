#include "atualizador/views/Atualizador.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <thread>

#include "atualizador/util/Interruption.h"
#include "atualizador/exceptions/ExcecaoAtualizador.h"
#include "atualizador/exceptions/ExecutionException.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/ErpProp.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/ScaleSetting.h"
#include "support/GuiFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador;
using atualizador::testing::LogCapture;
using atualizador::testing::pumpUntil;
using atualizador::testing::TempDir;
using views::Atualizador;
namespace WindowDriver = atualizador::testing::WindowDriver;
namespace fs = std::filesystem;

const std::wstring kTitle = L"Zelmari - Atualizador 3.1";

class AtualizadorTest : public atualizador::testing::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        base = std::make_unique<TempDir>("atualizador-janela");
        props = std::make_unique<util::ErpProp>(base->path());
    }
    void TearDown() override {
        window.reset();
        props.reset();
        GuiFixture::TearDown();
    }

    core::CliConfig config(bool restart = false) {
        return core::CliConfig(base->path(), std::nullopt, std::nullopt, restart, std::nullopt, std::nullopt);
    }
    void open(Atualizador::EngineFactory engine, bool restart = false) {
        window = std::make_unique<Atualizador>(config(restart), [] { return std::string("3.1"); }, props.get(), std::move(engine));
    }
    static Atualizador::EngineFactory engineDoing(std::function<void()> work) {
        return [work](core::StageProgress&, core::UpdateService::Notifier&) {
            return [work](const std::string&, const std::string&) { work(); };
        };
    }
    std::string properties() const {
        std::error_code ec;
        fs::path file = base->path() / "zelmari.properties";
        return fs::exists(file, ec) ? atualizador::testing::readFile(file) : "";
    }
    // The lines from `first` on, as "LEVEL message".
    std::vector<std::string> linesFrom(const LogCapture& log, const std::string& first) const {
        auto all = log.lines();
        auto it = std::find(all.begin(), all.end(), first);
        return std::vector<std::string>(it, all.end());
    }

    std::unique_ptr<TempDir> base;
    std::unique_ptr<util::ErpProp> props;
    std::unique_ptr<Atualizador> window;
};

TEST_F(AtualizadorTest, FormShowsItsTextsBarAndVersionedTitleBeforeAnyWork) {
    LogCapture log;
    std::atomic<bool> engineBuilt{false};
    open([&](core::StageProgress&, core::UpdateService::Notifier&) {
        engineBuilt = true;
        return Atualizador::UpdateRun([](const std::string&, const std::string&) {});
    }, true);
    HWND hwnd = window->hwnd();

    EXPECT_EQ(WindowDriver::text(hwnd), kTitle);
    auto texts = WindowDriver::childTexts(hwnd);
    for (const wchar_t* expected : {L"Executando atualiza\u00e7\u00f5es",
                                    L"Enquanto o atualizador estiver em execu\u00e7\u00e3o n\u00e3o o feche ou tente "
                                    L"abrir o sistema.",
                                    L"Verificando arquivos para instala\u00e7\u00e3o, aguarde...",
                                    L"Tempo de dura\u00e7\u00e3o das tarefas"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << util::narrow(expected);
    }
    EXPECT_EQ(WindowDriver::className(Atualizador::jlProgressoMensagem), L"Static");

    HWND bar = Atualizador::jpbProgress.hwnd();
    EXPECT_EQ(WindowDriver::className(bar), L"msctls_progress32");
    EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);

    RECT frame;
    ::GetWindowRect(hwnd, &frame);
    EXPECT_GE(frame.right - frame.left, 555);
    EXPECT_GE(frame.bottom - frame.top, 250);
    LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    // Centred on the screen's work area.
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_NEAR((frame.left + frame.right) / 2, (monitor.rcWork.left + monitor.rcWork.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 1);

    auto info = log.lines("INFO");
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0], "INFO Inicializando Atualizador com configurações: ZIP=Zelmari-Kesmo.zip, EXE=Zelmari.exe, "
                       "RESTART=true");
    EXPECT_EQ(info[1], "INFO Versão do atualizador: 3.1");
    // The worker starts with the first showing, not before.
    pumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(engineBuilt);
}

TEST_F(AtualizadorTest, TheScaleSettingScalesEveryLogicalPixel) {
    views::ScaleSetting::set("200%");
    open(engineDoing([] {}));
    views::ScaleSetting::clear();
    RECT frame, bar;
    ::GetWindowRect(window->hwnd(), &frame);
    ::GetWindowRect(Atualizador::jpbProgress.hwnd(), &bar);
    EXPECT_GE(frame.right - frame.left, 1110);
    EXPECT_GE(frame.bottom - frame.top, 500);
    EXPECT_EQ(bar.bottom - bar.top, 32);
    // 12 + 6 logical pixels from the window's left edge, doubled.
    POINT origin{0, 0};
    ::ClientToScreen(window->hwnd(), &origin);
    EXPECT_EQ(bar.left - origin.x, 36);
}

TEST_F(AtualizadorTest, StageProgressAndStatusMessagesReachTheComponents) {
    open(engineDoing([] {}));
    HWND bar = Atualizador::jpbProgress.hwnd();
    core::StageProgress& stage = window->stageProgress();

    stage.begin(200, "Etapa 1: baixando bibliotecas...");
    stage.add(50, std::string("Etapa 1: baixando bibliotecas..."));
    pumpUntil([&] { return ::SendMessageW(bar, PBM_GETPOS, 0, 0) == 25; }, 5s);
    EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 25);
    EXPECT_FALSE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    EXPECT_TRUE(Atualizador::jpbProgress.stringPainted());
    std::wstring time = WindowDriver::text(Atualizador::jlProgressoMensagem1);
    EXPECT_EQ(time.rfind(L"Etapa 1: baixando bibliotecas... \u2022 ~", 0), 0u) << util::narrow(time);

    stage.begin(0, "Etapa 2: extraindo...");
    pumpUntil([&] { return (::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0; }, 5s);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    EXPECT_FALSE(Atualizador::jpbProgress.stringPainted());
    EXPECT_EQ(WindowDriver::text(Atualizador::jlProgressoMensagem1), L"Etapa 2: extraindo...");

    for (util::LogLevel level : {util::LogLevel::Info, util::LogLevel::Debug}) {
        LogCapture log;
        util::Log::setRootLevel(level);
        std::thread([] { Atualizador::setMensagem("Etapa 2: verificando pacote..."); }).join();
        util::Log::setRootLevel(util::LogLevel::Info);
        pumpUntil([] { return WindowDriver::text(Atualizador::jlProgressoMensagem) == L"Etapa 2: verificando pacote..."; },
                  5s);
        EXPECT_EQ(WindowDriver::text(Atualizador::jlProgressoMensagem), L"Etapa 2: verificando pacote...");
        EXPECT_EQ(log.contains("DEBUG Atualizando mensagem de progresso: Etapa 2: verificando pacote..."),
                  level == util::LogLevel::Debug);
    }
}

TEST_F(AtualizadorTest, SuccessMarksThePropertiesFileAndEnds) {
    LogCapture log;
    std::atomic<bool> workOnWorkerThread{false};
    open(engineDoing([&] { workOnWorkerThread = !views::GuiThread::isCurrent(); }));
    window->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return exited(); }, 10s));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_TRUE(workOnWorkerThread);
    EXPECT_NE(properties().find("zelmari.updated=true"), std::string::npos) << properties();
    EXPECT_EQ(linesFrom(log, "INFO Iniciando processo de atualização..."),
              (std::vector<std::string>{"INFO Iniciando processo de atualização...",
                                        "INFO Executando atualização: ZIP=Zelmari-Kesmo.zip, EXE=Zelmari.exe",
                                        "INFO Atualização concluída.",
                                        "INFO Processo de atualização finalizado com sucesso.",
                                        "INFO Configuração de reinício desativada (RESTART=false).",
                                        "INFO Encerrando aplicação."}));
}

TEST_F(AtualizadorTest, AFailedRunIsLoggedAndShownUntilAcknowledged) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::wstring secondLine;
    } cases[] = {
        {"validation", [] { throw exceptions::ExcecaoAtualizador("Validação de libs falhou.\nFaltando: [a.jar]"); },
         L"atualizador.exceptions.ExcecaoAtualizador: Valida\u00e7\u00e3o de libs falhou.\nFaltando: [a.jar]"},
        {"listing",
         [] { throw exceptions::IOException("Erro HTTP ao listar pasta remota: 500 - falhou"); },
         L"atualizador.exceptions.IOException: Erro HTTP ao listar pasta remota: 500 - falhou"},
        {"stage-1 download, wrapped by its pool",
         [] {
             throw exceptions::ExecutionException(
                 std::make_exception_ptr(exceptions::IOException("Falha ao baixar a.jar")));
         },
         L"atualizador.exceptions.ExecutionException: atualizador.exceptions.IOException: Falha ao baixar a.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearExits();
        LogCapture log;
        std::string before = properties();
        open(engineDoing(c.fail));
        std::wstring shown;
        bool exitedWhileOpen = true;
        std::thread driver([&] {
            HWND dialog = WindowDriver::findWindow(L"Mensagem", 10s, ::GetCurrentProcessId());
            if (!dialog) return;
            if (HWND message = ::GetDlgItem(dialog, 1000)) shown = WindowDriver::text(message);
            std::this_thread::sleep_for(300ms);
            exitedWhileOpen = exited();
            WindowDriver::clickButton(dialog, L"OK");
        });
        window->setVisible(true);
        bool ended = pumpUntil([&] { return exited(); }, 15s);
        driver.join();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(exitedWhileOpen);
        EXPECT_EQ(shown, L"Problemas com o atualizador, contate o suporte!\n" + c.secondLine);
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_TRUE(log.contains("ERROR Problemas com o atualizador"));
        EXPECT_FALSE(log.contains("INFO Atualização concluída."));
        EXPECT_EQ(log.lines().back(), "INFO Encerrando aplicação.");
        EXPECT_EQ(properties(), before);
        window.reset();
    }
}

TEST_F(AtualizadorTest, CloseAnsweredNoLeavesTheRunGoing) {
    LogCapture log;
    std::atomic<bool> release{false};
    open(engineDoing([&] {
        while (!release) std::this_thread::sleep_for(5ms);
    }));
    window->setVisible(true);
    for (int round = 0; round < 2; ++round) {
        std::thread driver([&] {
            HWND dialog = WindowDriver::findWindow(L"Fechar atualizador", 10s, ::GetCurrentProcessId());
            if (dialog) WindowDriver::clickButton(dialog, L"N\u00e3o");
        });
        WindowDriver::requestClose(window->hwnd());
        pumpUntil([&] {
            auto info = log.lines("INFO");
            return std::count(info.begin(), info.end(), "INFO Cancelado o fechamento do atualizador.") > round;
        }, 10s);
        driver.join();
    }
    EXPECT_FALSE(exited());
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
    auto info = log.lines("INFO");
    EXPECT_EQ(std::count(info.begin(), info.end(), "INFO Solicitação para fechar o atualizador recebida."), 2);
    EXPECT_EQ(std::count(info.begin(), info.end(), "INFO Cancelado o fechamento do atualizador."), 2);
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return exited(); }, 10s));
    EXPECT_TRUE(log.contains("INFO Processo de atualização finalizado com sucesso."));
}

TEST_F(AtualizadorTest, CloseAnsweredYesCancelsTheRunWithoutADialog) {
    LogCapture log;
    std::atomic<bool> started{false}, interrupted{false};
    std::string before = properties();
    open(engineDoing([&] {
        started = true;
        for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
            if (util::isInterrupted()) {
                interrupted = true;
                throw exceptions::IOException("Download interrompido durante backoff");
            }
            std::this_thread::sleep_for(1ms);
        }
    }));
    window->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return started.load(); }, 10s));
    bool failureDialog = false;
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Fechar atualizador", 10s, ::GetCurrentProcessId());
        if (dialog) WindowDriver::clickButton(dialog, L"Sim");
        failureDialog = WindowDriver::findWindow(L"Mensagem", 500ms, ::GetCurrentProcessId()) != nullptr;
    });
    WindowDriver::requestClose(window->hwnd());
    ASSERT_TRUE(pumpUntil([&] { return exited(); }, 10s));
    driver.join();
    EXPECT_EQ(exitCodes.front(), 0);
    EXPECT_FALSE(failureDialog);
    EXPECT_EQ(linesFrom(log, "INFO Solicitação para fechar o atualizador recebida."),
              (std::vector<std::string>{"INFO Solicitação para fechar o atualizador recebida.",
                                        "INFO Fechando o atualizador...",
                                        "INFO Cancelando tarefas em andamento...", "WARN Ações canceladas pelo usuário.",
                                        "INFO Encerrando aplicação."}));
    pumpUntil([&] { return interrupted.load(); }, 5s);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(properties(), before);
}

TEST_F(AtualizadorTest, ARunEndingWhileTheConfirmationIsOpenEndsTheProgramAtOnce) {
    LogCapture log;
    std::atomic<bool> release{false};
    open(engineDoing([&] {
        while (!release) std::this_thread::sleep_for(5ms);
    }));
    window->setVisible(true);
    bool exitedBeforeAnswer = false;
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Fechar atualizador", 10s, ::GetCurrentProcessId());
        release = true;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!exited() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        exitedBeforeAnswer = exited() && ::IsWindow(dialog);
        if (dialog) WindowDriver::clickButton(dialog, L"N\u00e3o");
    });
    WindowDriver::requestClose(window->hwnd());
    pumpUntil([&] { return log.contains("INFO Cancelado o fechamento do atualizador."); }, 15s);
    driver.join();
    EXPECT_TRUE(exitedBeforeAnswer);
    EXPECT_EQ(exitCodes.front(), 0);
    EXPECT_TRUE(log.contains("INFO Processo de atualização finalizado com sucesso."));
}

}  // namespace
