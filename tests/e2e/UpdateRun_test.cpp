// The program as its users run it: build/atualizador.exe against the sample update server, its
// window driven through Win32 messages from this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"
#include "support/ErpStandIn.h"
#include "support/Process.h"
#include "support/ProgramRun.h"
#include "support/SampleInstallation.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador::testing;
using atualizador::util::narrow;
using nlohmann::json;
namespace fs = std::filesystem;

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

std::string fileText(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec) ? readFile(file) : "";
}

// One sample installation and one run of the program per test. A test that fails shows the
// program's log and console output, whatever went wrong in the run.
class UpdateRunTest : public ::testing::Test {
protected:
    SampleInstallation& installation(const std::vector<std::pair<std::string, std::string>>& extraEntries = {}) {
        install_ = std::make_unique<SampleInstallation>(extraEntries);
        return *install_;
    }
    RunningProcess& start(bool restart) {
        program_ = std::make_unique<RunningProcess>(productExe(), install_->arguments(restart), install_->options());
        return *program_;
    }
    void TearDown() override {
        if (!HasFailure() || !install_) return;
        ProcessResult r = program_ ? program_->kill() : ProcessResult{};
        std::printf("--- logs/app.log ---\n%s--- standard output ---\n%s--- standard error ---\n%s---\n",
                    fileText(install_->work() / L"logs" / L"app.log").c_str(), r.out.c_str(), r.err.c_str());
    }

private:
    std::unique_ptr<SampleInstallation> install_;
    std::unique_ptr<RunningProcess> program_;
};

// Waits (at most 60 s) until the server holds this many library downloads at its gate.
bool downloadsHeld(SampleInstallation& install, int count) {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (install.server().gate()["inFlight"] < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST_F(UpdateRunTest, RoadOfOneRun) {
    SampleInstallation& install = installation();
    RunningProcess& program = start(true);
    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    ASSERT_FALSE(r.timedOut);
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
    EXPECT_EQ(countRequests(requests, "/api/v1/ftp/download", "filePath=sistema%2FZelmari-Kesmo.zip"), 1u) << requests.dump();
    EXPECT_EQ(fs::file_size(base / L"Zelmari-Kesmo.zip"), fs::file_size(install.serverRoot() / L"Zelmari-Kesmo.zip"));
    EXPECT_EQ(fileText(base / L"config" / L"leia-me.txt"), "Zelmari ERP\n");
    // The properties file in the ordered form: a date comment, then the entries, LF line ends.
    std::string props = fileText(base / L"zelmari.properties");
    EXPECT_EQ(props.rfind("#", 0), 0u) << props;
    EXPECT_NE(props.find("\nzelmari.updated=true\n"), std::string::npos) << props;
    EXPECT_EQ(props.find('\r'), std::string::npos) << props;
    // The ERP started from the base folder, with no arguments.
    std::string record = erpStandInRecord(base / L"Zelmari.exe");
    EXPECT_NE(record.find("cwd=" + atualizador::util::pathText(base) + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("argc=1\n"), std::string::npos) << record;

    auto lines = messages(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Encerrando aplicação.");
    EXPECT_TRUE(inOrder(lines, {"Iniciando processo de atualização...", "Atualização concluída.",
                                "Processo de atualização finalizado com sucesso.",
                                "Iniciando ERP a partir de: " + atualizador::util::pathText(base / L"Zelmari.exe"),
                                "ERP iniciado com sucesso.", "Encerrando aplicação."}));
    std::string logFile = fileText(install.work() / L"logs" / L"app.log");
    EXPECT_NE(logFile.find("Encerrando aplicação."), std::string::npos);
}

TEST_F(UpdateRunTest, FailedValidationIsShownAndLeavesThePropertiesFile) {
    // The package brings an a.jar of another size than the listing's.
    SampleInstallation& install = installation({{"lib/", ""}, {"lib/a.jar", SampleInstallation::bytes(7, 'z')}});
    const std::string before = "#Configuracao local\r\nhost.name=servidor\r\nzelmari.updated=false\r\n";
    writeFile(install.base() / L"zelmari.properties", before);

    RunningProcess& program = start(true);
    HWND dialog = WindowDriver::findWindow(L"Mensagem", 60s, program.id());
    ASSERT_NE(dialog, nullptr);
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
    EXPECT_TRUE(inOrder(lines, {"Problemas com o atualizador", "Encerrando aplicação."}));
    EXPECT_FALSE(inOrder(lines, {"Atualização concluída."}));
}

TEST_F(UpdateRunTest, CloseAnsweredNoLetsTheRunGoOn) {
    SampleInstallation& install = installation();
    // The library downloads wait at the server until the confirmation has been answered.
    install.server().closeGate("/api/v1/ftp/download", 60s);
    RunningProcess& program = start(false);
    HWND window = WindowDriver::findWindow(kWindowTitle, 30s, program.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(downloadsHeld(install, 2));
    WindowDriver::requestClose(window);
    HWND confirmation = WindowDriver::findWindow(L"Fechar atualizador", 10s, program.id());
    ASSERT_NE(confirmation, nullptr);
    auto texts = WindowDriver::childTexts(confirmation);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Deseja realmente fechar o atualizador?"), texts.end());
    EXPECT_TRUE(WindowDriver::clickButton(confirmation, L"N\u00e3o"));
    EXPECT_TRUE(WindowDriver::waitGone(confirmation));
    install.server().openGate();

    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(r.exitCode, 0u);
    auto lines = messages(r.out);
    EXPECT_TRUE(inOrder(lines, {"Solicitação para fechar o atualizador recebida.",
                                "Cancelado o fechamento do atualizador.", "Atualização concluída.",
                                "Processo de atualização finalizado com sucesso.", "Encerrando aplicação."}));
    EXPECT_NE(fileText(install.base() / L"zelmari.properties").find("zelmari.updated=true"), std::string::npos);
}

TEST_F(UpdateRunTest, CloseAnsweredYesDuringADownloadEndsAtOnce) {
    SampleInstallation& install = installation();
    // The library downloads wait at the server and are never answered: a program that waited for
    // its downloads could not end before the gate lets them go.
    install.server().closeGate("/api/v1/ftp/download", 60s);
    RunningProcess& program = start(true);
    HWND window = WindowDriver::findWindow(kWindowTitle, 30s, program.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(downloadsHeld(install, 2));
    std::string propsBefore = fileText(install.base() / L"zelmari.properties");

    WindowDriver::requestClose(window);
    HWND confirmation = WindowDriver::findWindow(L"Fechar atualizador", 10s, program.id());
    ASSERT_NE(confirmation, nullptr);
    auto clicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(WindowDriver::clickButton(confirmation, L"Sim"));
    ASSERT_TRUE(program.waitForExit(60s));
    auto gone = std::chrono::steady_clock::now() - clicked;
    json gate = install.server().gate();
    ProcessResult r = program.finish();

    EXPECT_EQ(gate["released"], 0) << gate.dump();
    EXPECT_EQ(gate["open"], false) << gate.dump();
    EXPECT_EQ(r.exitCode, 0u);
    auto lines = messages(r.out);
    EXPECT_TRUE(inOrder(lines, {"Solicitação para fechar o atualizador recebida.", "Fechando o atualizador...",
                                "Cancelando tarefas em andamento...", "Ações canceladas pelo usuário.",
                                "Encerrando aplicação."}));
    EXPECT_FALSE(inOrder(lines, {"Problemas com o atualizador"}));
    EXPECT_EQ(fileText(install.base() / L"zelmari.properties"), propsBefore);
    // Created by the start-up, before the window: the run has not marked it.
    EXPECT_NE(propsBefore.find("zelmari.updated=false"), std::string::npos) << propsBefore;
    EXPECT_EQ(fileText(install.base() / L"Zelmari.exe.ran"), "");
    std::printf("the program ended %lld ms after \"Sim\"\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(gone).count()));
}

}  // namespace
