#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>

#include "atualizador/util/ErpProp.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/ErpStart.h"
#include "support/ErpStandIn.h"
#include "support/GuiFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador;
using atualizador::testing::erpStandIn;
using atualizador::testing::erpStandInRecord;
using atualizador::testing::LogCapture;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::writeFile;
using views::Atualizador;
namespace WindowDriver = atualizador::testing::WindowDriver;
namespace fs = std::filesystem;

class AtualizadorErpTest : public atualizador::testing::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        work = std::make_unique<TempDir>("atualizador-erp");
        // A base folder whose path a command interpreter would take apart.
        base = work->path() / L"pasta com espa\u00e7o & (x) ^%PATH%!";
        fs::create_directories(base);
    }
    void TearDown() override {
        window.reset();
        GuiFixture::TearDown();
    }
    void openWindow(const std::string& exe, bool restart) {
        core::CliConfig cfg(base, std::nullopt, exe, restart, std::nullopt, std::nullopt);
        window = std::make_unique<Atualizador>(cfg, [] { return std::string("3.1"); }, nullptr, [](core::StageProgress&, core::UpdateService::Notifier&) {
            return Atualizador::UpdateRun([](const std::string&, const std::string&) {});
        });
    }

    std::unique_ptr<TempDir> work;
    fs::path base;
    std::unique_ptr<Atualizador> window;
};

TEST_F(AtualizadorErpTest, RestartOffStartsNothing) {
    fs::copy_file(erpStandIn(), base / L"Zelmari.exe");
    openWindow("Zelmari.exe", false);
    LogCapture log;
    window->iniciarErpZelmari();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"INFO Configuração de reinício desativada (RESTART=false)."});
    EXPECT_EQ(erpStandInRecord(base / L"Zelmari.exe", 500ms), "");
}

TEST_F(AtualizadorErpTest, StartsTheExecutableWholeInTheBaseFolder) {
    struct Case {
        std::wstring exe;  // as --exe gives it
        fs::path (*where)(const fs::path& base, const fs::path& work);
    } cases[] = {
        {L"Zelmari & calc (1) ^%OS%!.exe", [](const fs::path& b, const fs::path&) { return b / L"Zelmari & calc (1) ^%OS%!.exe"; }},
        {L"bin\\Zelmari.exe", [](const fs::path& b, const fs::path&) { return b / L"bin" / L"Zelmari.exe"; }},
        {L"", [](const fs::path&, const fs::path& w) { return w / L"fora" / L"Zelmari.exe"; }},  // absolute
    };
    for (Case& c : cases) {
        fs::path exe = c.where(base, work->path());
        std::wstring given = c.exe.empty() ? exe.wstring() : c.exe;
        SCOPED_TRACE(util::narrow(given));
        fs::create_directories(exe.parent_path());
        fs::copy_file(erpStandIn(), exe, fs::copy_options::overwrite_existing);
        openWindow(util::narrow(given), true);
        LogCapture log;
        window->iniciarErpZelmari();

        std::string record = erpStandInRecord(exe);
        std::string path = util::pathText(exe);
        EXPECT_NE(record.find("cwd=" + util::pathText(base) + "\n"), std::string::npos) << record;
        EXPECT_NE(record.find("cmdline=\"" + path + "\"\n"), std::string::npos) << record;
        EXPECT_NE(record.find("argc=1\n"), std::string::npos) << record;
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"INFO Iniciando ERP a partir de: " + path,
                                                          "INFO ERP iniciado com sucesso."}));
        window.reset();
    }
    // Nothing but the program ran: no file appeared from a command hidden in the names.
    for (const auto& entry : fs::recursive_directory_iterator(work->path())) {
        std::string name = util::pathText(entry.path().filename());
        EXPECT_TRUE(entry.is_directory() || name.find("Zelmari") == 0) << name;
    }
}

TEST_F(AtualizadorErpTest, MissingExecutableFailsBothWaysAndTellsTheUser) {
    openWindow("Zelmari.exe", true);
    LogCapture log;
    std::wstring shown;
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Erro ao reiniciar", 10s, ::GetCurrentProcessId());
        if (!dialog) return;
        if (HWND message = ::GetDlgItem(dialog, 1000)) shown = WindowDriver::text(message);
        WindowDriver::clickButton(dialog, L"OK");
    });
    window->iniciarErpZelmari();
    driver.join();
    std::string path = util::pathText(base / L"Zelmari.exe");
    EXPECT_EQ(util::narrow(shown), "Erro ao iniciar o sistema:\nExecutável não encontrado: " + path);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "INFO Iniciando ERP a partir de: " + path);
    EXPECT_EQ(lines[1], "ERROR Falha ao iniciar ERP: Executável não encontrado: " + path);
    EXPECT_EQ(lines[2].rfind("ERROR Falha no fallback para iniciar ERP: ", 0), 0u) << lines[2];
}

// A file type of the test's own, opened by the stand-in ERP, so that the shell's "open" can
// succeed where the direct start cannot. Registered in the classes root (Wine's shell does not
// read the per-user classes).
class FileAssociation {
public:
    FileAssociation(const std::wstring& extension, const fs::path& program) : extension_(extension) {
        std::wstring command = L"\"" + program.wstring() + L"\" \"%1\"";
        ::RegSetKeyValueW(HKEY_CLASSES_ROOT, extension.c_str(), nullptr, REG_SZ,
                          kProgId, sizeof(kProgId));
        ::RegSetKeyValueW(HKEY_CLASSES_ROOT, L"AtualizadorTeste.Arquivo\\shell\\open\\command",
                          nullptr, REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    ~FileAssociation() {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"AtualizadorTeste.Arquivo");
    }

private:
    static constexpr wchar_t kProgId[] = L"AtualizadorTeste.Arquivo";
    std::wstring extension_;
};

TEST_F(AtualizadorErpTest, FallsBackToTheShellWhenTheDirectStartFails) {
    fs::path opener = work->path() / L"abridor.exe";
    fs::copy_file(erpStandIn(), opener);
    FileAssociation association(L".zelteste", opener);
    // Wine's shell expands %...% in the file's path (Windows does so only when asked): the
    // fallback gets a plain folder here.
    base = work->path() / L"pasta simples";
    fs::create_directories(base);
    fs::path document = base / L"Zelmari.zelteste";
    writeFile(document, "not a program\n");

    openWindow("Zelmari.zelteste", true);
    LogCapture log;
    window->iniciarErpZelmari();
    std::string record = erpStandInRecord(opener);
    EXPECT_NE(record.find("arg=" + util::pathText(document) + "\n"), std::string::npos) << record;
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines[0], "INFO Iniciando ERP a partir de: " + util::pathText(document));
    EXPECT_EQ(lines[1].rfind("ERROR Falha ao iniciar ERP: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "INFO ERP iniciado via Desktop API.");
}

TEST(ErpStartTest, AFailedStartNamesTheProgramAndTheCodeOnce) {
    TempDir work("atualizador-erp");
    fs::path program = work.path() / L"Zelmari.exe";
    writeFile(program, "not a program\n");
    try {
        views::ErpStart::startDetached(program, work.path());
        FAIL() << "a text file started";
    } catch (const std::exception& e) {
        std::string text = e.what();
        std::string prefix = "Não foi possível executar \"" + util::pathText(program) + "\" (na pasta \"" +
                             util::pathText(work.path()) + "\"): ";
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
        std::string reason = text.substr(prefix.size());
        EXPECT_EQ(reason.find('%'), std::string::npos) << text;
        EXPECT_EQ(reason.find("erro"), std::string::npos) << text;
        EXPECT_NE(reason.find(util::pathText(program)), std::string::npos) << text;
        EXPECT_EQ(reason.substr(reason.size() - 6), " (193)") << text;
    }
}

TEST(ErpStartTest, TheCommandLineIsThePathQuotedWhole) {
    EXPECT_EQ(views::ErpStart::commandLineFor(L"C:\\ERP & x\\Zelmari (1).exe"), L"\"C:\\ERP & x\\Zelmari (1).exe\"");
}

}  // namespace
