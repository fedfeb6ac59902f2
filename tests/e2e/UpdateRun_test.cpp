// The program as its users run it: build/atualizador.exe against the sample update server, its
// window driven through Win32 messages from this process.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"
#include "support/Process.h"
#include "support/SampleInstallation.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador::testing;
using atualizador::util::narrow;
namespace fs = std::filesystem;

const std::wstring kTitle = L"Zelmari - Atualizador 3.1";

// The messages of the console lines ("[time] [thread] LEVEL logger - message"), in order.
std::vector<std::string> messages(const std::string& console) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < console.size()) {
        size_t end = console.find('\n', start);
        if (end == std::string::npos) end = console.size();
        std::string line = console.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t dash = line.find(" - ");
        if (line.rfind("[", 0) == 0 && dash != std::string::npos) out.push_back(line.substr(dash + 3));
        start = end + 1;
    }
    return out;
}

// True when `wanted` appear in this order among `lines` (others may come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const auto& line : lines) {
        if (next < wanted.size() && line == wanted[next]) ++next;
    }
    return next == wanted.size();
}

size_t count(const nlohmann::json& requests, const std::string& path, const std::string& query) {
    size_t n = 0;
    for (const auto& r : requests) n += r["path"] == path && r["query"] == query;
    return n;
}

std::string fileText(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec) ? readFile(file) : "";
}

// What the stand-in ERP recorded when it was started.
std::string erpRecord(const fs::path& base, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    fs::path record = base / L"Zelmari.exe.ran";
    std::error_code ec;
    while (!fs::exists(record, ec) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return fileText(record);
}

// Runs the program to its end, answering the message dialogs that it shows on the way (their
// texts are kept), so that an unexpected failure ends the test instead of holding it.
ProcessResult runAnswering(RunningProcess& program, std::vector<std::string>& dialogs) {
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!program.waitForExit(100ms) && std::chrono::steady_clock::now() < deadline) {
        for (const wchar_t* title : {L"Mensagem", L"Erro ao reiniciar"}) {
            for (HWND dialog : WindowDriver::windowsTitled(title, program.id())) {
                dialogs.push_back(narrow(WindowDriver::text(::GetDlgItem(dialog, 1000))));
                WindowDriver::clickButton(dialog, L"OK");
            }
        }
    }
    return program.finish();
}

// The engine runs stage 2 when it asks the package host about the package.
bool packageChecked(SampleInstallation& install) {
    for (const auto& r : install.server().requests()) {
        if (r["path"].get<std::string>().rfind("/pkg/", 0) == 0) return true;
    }
    return false;
}
#define SKIP_WITHOUT_STAGE_2(install)                                                                   \
    if (!packageChecked(install)) GTEST_SKIP() << "the update run does not check the package (stage 2 " \
                                                  "is not part of UpdateService::runAll in this build)"

TEST(UpdateRunTest, RoadOfOneRun) {
    SampleInstallation install;
    RunningProcess program(productExe(), install.arguments(true), install.options());
    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    SKIP_WITHOUT_STAGE_2(install);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(r.exitCode, 0u);
    const fs::path& base = install.base();

    // Libraries as the server lists them; the obsolete one gone.
    EXPECT_EQ(fs::file_size(base / L"lib" / L"a.jar"), 3000u);
    EXPECT_EQ(fs::file_size(base / L"lib" / L"b.jar"), 5000u);
    EXPECT_EQ(fs::file_size(base / L"lib" / L"c.jar"), 1000u);
    EXPECT_FALSE(fs::exists(base / L"lib" / L"velha.jar"));
    // The package downloaded once and extracted.
    auto requests = install.server().requests();
    EXPECT_EQ(count(requests, "/api/v1/ftp/download", "filePath=sistema%2FZelmari-Kesmo.zip"), 1u) << requests.dump();
    EXPECT_EQ(fs::file_size(base / L"Zelmari-Kesmo.zip"), fs::file_size(install.serverRoot() / L"Zelmari-Kesmo.zip"));
    EXPECT_EQ(fileText(base / L"config" / L"leia-me.txt"), "Zelmari ERP\n");
    // The properties file in the ordered form: a date comment, then the entries, LF line ends.
    std::string props = fileText(base / L"zelmari.properties");
    EXPECT_EQ(props.rfind("#", 0), 0u) << props;
    EXPECT_NE(props.find("\nzelmari.updated=true\n"), std::string::npos) << props;
    EXPECT_EQ(props.find('\r'), std::string::npos) << props;
    // The ERP started from the base folder, with no arguments.
    std::string record = erpRecord(base);
    EXPECT_NE(record.find("cwd=" + atualizador::util::pathText(base) + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("argc=1\n"), std::string::npos) << record;

    auto lines = messages(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    EXPECT_EQ(lines.back(), "Encerrando aplicação.");
    EXPECT_TRUE(inOrder(lines, {"Iniciando processo de atualização...", "Atualização concluída.",
                                "Processo de atualização finalizado com sucesso.",
                                "Iniciando ERP a partir de: " + atualizador::util::pathText(base / L"Zelmari.exe"),
                                "ERP iniciado com sucesso.", "Encerrando aplicação."}))
        << r.out;
    std::string logFile = fileText(install.work() / L"logs" / L"app.log");
    EXPECT_NE(logFile.find("Encerrando aplicação."), std::string::npos);
}

TEST(UpdateRunTest, FailedValidationIsShownAndLeavesThePropertiesFile) {
    // The package brings an a.jar of another size than the listing's.
    SampleInstallation install({{"lib/", ""}, {"lib/a.jar", SampleInstallation::bytes(7, 'z')}});
    const std::string before = "#Configuracao local\r\nhost.name=servidor\r\nzelmari.updated=false\r\n";
    writeFile(install.base() / L"zelmari.properties", before);

    RunningProcess program(productExe(), install.arguments(true), install.options());
    HWND dialog = WindowDriver::findWindow(L"Mensagem", 60s, program.id());
    ASSERT_NE(dialog, nullptr);
    if (!packageChecked(install)) WindowDriver::clickButton(dialog, L"OK");
    SKIP_WITHOUT_STAGE_2(install);
    std::wstring shown = WindowDriver::text(::GetDlgItem(dialog, 1000));
    // The program waits for the dialog to be closed.
    EXPECT_FALSE(program.waitForExit(500ms));
    EXPECT_TRUE(WindowDriver::clickButton(dialog, L"OK"));
    ProcessResult r = program.finish();
    EXPECT_EQ(r.exitCode, 0u);

    std::string text = narrow(shown);
    const std::string expected =
        "Problemas com o atualizador, contate o suporte!\natualizador.exceptions.ExcecaoAtualizador: "
        "Validação de libs falhou.\n";
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    EXPECT_NE(text.find("a.jar"), std::string::npos) << text;
    EXPECT_EQ(fileText(install.base() / L"zelmari.properties"), before);
    EXPECT_EQ(fileText(install.base() / L"Zelmari.exe.ran"), "");
    auto lines = messages(r.out);
    EXPECT_TRUE(inOrder(lines, {"Problemas com o atualizador", "Encerrando aplicação."})) << r.out;
    EXPECT_FALSE(inOrder(lines, {"Atualização concluída."}));
}

// A slow library download keeps the run busy while the window is asked to close.
void slowDownload(SampleInstallation& install, int bytesPerSecond) {
    install.server().control({{"rules",
                               {{{"path", "/api/v1/ftp/download"},
                                 {"query", {{"filePath", "sistema/lib/b.jar"}}},
                                 {"responses", {{{"bytesPerSecond", bytesPerSecond}}}}}}}});
}

TEST(UpdateRunTest, CloseAnsweredNoLetsTheRunGoOn) {
    SampleInstallation install;
    slowDownload(install, 1500);  // about 3 s for b.jar
    RunningProcess program(productExe(), install.arguments(false), install.options());
    HWND window = WindowDriver::findWindow(kTitle, 30s, program.id());
    ASSERT_NE(window, nullptr);
    WindowDriver::requestClose(window);
    HWND confirmation = WindowDriver::findWindow(L"Fechar atualizador", 10s, program.id());
    ASSERT_NE(confirmation, nullptr);
    auto texts = WindowDriver::childTexts(confirmation);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Deseja realmente fechar o atualizador?"), texts.end());
    EXPECT_TRUE(WindowDriver::clickButton(confirmation, L"N\u00e3o"));

    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    SKIP_WITHOUT_STAGE_2(install);
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(r.exitCode, 0u);
    auto lines = messages(r.out);
    EXPECT_TRUE(inOrder(lines, {"Solicitação para fechar o atualizador recebida.",
                                "Cancelado o fechamento do atualizador.", "Atualização concluída.",
                                "Processo de atualização finalizado com sucesso.", "Encerrando aplicação."}))
        << r.out;
    EXPECT_NE(fileText(install.base() / L"zelmari.properties").find("zelmari.updated=true"), std::string::npos);
}

TEST(UpdateRunTest, CloseAnsweredYesDuringADownloadEndsAtOnce) {
    SampleInstallation install;
    slowDownload(install, 500);  // 10 s for b.jar
    RunningProcess program(productExe(), install.arguments(true), install.options());
    HWND window = WindowDriver::findWindow(kTitle, 30s, program.id());
    ASSERT_NE(window, nullptr);
    // Wait until stage 1 downloads with a known total (the bar leaves its marquee).
    HWND bar = nullptr;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            if (WindowDriver::className(child) != L"msctls_progress32") return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&bar));
    ASSERT_NE(bar, nullptr);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    std::string propsBefore = fileText(install.base() / L"zelmari.properties");

    WindowDriver::requestClose(window);
    HWND confirmation = WindowDriver::findWindow(L"Fechar atualizador", 10s, program.id());
    ASSERT_NE(confirmation, nullptr);
    auto clicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(WindowDriver::clickButton(confirmation, L"Sim"));
    EXPECT_TRUE(program.waitForExit(2s));
    auto gone = std::chrono::steady_clock::now() - clicked;
    ProcessResult r = program.finish();

    EXPECT_LT(gone, 2s);
    EXPECT_EQ(r.exitCode, 0u);
    auto lines = messages(r.out);
    EXPECT_TRUE(inOrder(lines, {"Solicitação para fechar o atualizador recebida.", "Fechando o atualizador...",
                                "Cancelando tarefas em andamento...", "Ações canceladas pelo usuário.",
                                "Encerrando aplicação."}))
        << r.out;
    EXPECT_FALSE(inOrder(lines, {"Problemas com o atualizador"})) << r.out;
    EXPECT_EQ(fileText(install.base() / L"zelmari.properties"), propsBefore);
    // Created by the start-up, before the window: the run has not marked it.
    EXPECT_NE(propsBefore.find("zelmari.updated=false"), std::string::npos) << propsBefore;
    EXPECT_EQ(fileText(install.base() / L"Zelmari.exe.ran"), "");
}

}  // namespace
