#include <gtest/gtest.h>

#include <map>
#include <type_traits>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/ExcecaoAtualizador.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/remote/PackageHostClient.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "support/CountingClientFactory.h"
#include "support/LogCapture.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace atualizador;
namespace support = atualizador::testing;
using support::LogCapture;
using support::TempDir;

namespace {

const std::string kStart = "INFO Etapa 3: Validando integridade das bibliotecas e execut\u00e1vel...";
const std::string kSuccess = "INFO Valida\u00e7\u00e3o conclu\u00edda com sucesso.";

// Every name and size of a folder's tree, to show that the stage changes nothing.
std::map<std::string, std::uintmax_t> snapshot(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        out[util::pathText(entry.path())] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return out;
}

struct ValidacaoTest : ::testing::Test {
    TempDir base{"base"};
    TempDir served{"served"};
    support::UpdateServer server{served.path()};
    support::RecordingWindow window;
    core::StageProgress progress{window, window, window.poster()};
    support::CountingClientFactory factory{server.apiBaseUrl()};
    remote::PackageHostClient packageHost{server.packageBaseUrl()};
    core::UpdateService service{factory, packageHost, progress, window};
    LogCapture log;

    void SetUp() override {
        util::ProcessProperties::set(core::Config::kBasePathProperty, util::pathText(base.path()));
        fs::create_directories(base.path() / L"lib");
    }

    // The server's listing of its library folder answers these rows.
    void listing(const json& rows) {
        server.control({{"rules",
                         {{{"path", "/api/v1/ftp/folder"},
                           {"repeat", true},
                           {"responses", {{{"status", 200}, {"body", rows.dump()}, {"contentType", "application/json"}}}}}}}});
    }
    void local(const std::string& name, size_t size) {
        support::writeFile(base.path() / L"lib" / util::toPath(name), std::string(size, 'x'));
    }
    void exe(const std::string& name = "Zelmari.exe") { support::writeFile(base.path() / util::toPath(name), "MZ"); }
    std::string path(const std::string& relative) const { return util::pathText(base.path() / util::toPath(relative)); }

    // The stage's failure message; empty when it succeeded.
    std::string validate(const std::string& exeName = "Zelmari.exe") {
        try {
            service.validarTudo(exeName);
            return {};
        } catch (const exceptions::ExcecaoAtualizador& e) {
            return e.what();
        }
    }

    void expectNothingSentToTheWindow() {
        EXPECT_TRUE(window.messages.empty());
        EXPECT_TRUE(window.labelTexts.empty());
        EXPECT_EQ(window.value, -1);
    }
};

TEST_F(ValidacaoTest, Passes) {
    struct Case {
        const char* name;
        json rows;
        std::vector<std::pair<std::string, size_t>> locals;
    } cases[] = {
        {"empty listing: the executable only", json::array(), {}},
        {"all present, an unlisted jar ignored",
         {{{"name", "a.jar"}, {"size", 3}}, {{"name", "b.jar"}, {"size", "5"}}},
         {{"a.jar", 3}, {"b.jar", 5}, {"obsoleta.jar", 9}}},
        {"letter case ignored by the file system", {{{"name", "a.jar"}, {"size", 2}}}, {{"A.JAR", 2}}},
        {"two rows of one name", {{{"name", "a.jar"}, {"size", 2}}, {{"name", "a.jar"}, {"size", 2}}}, {{"a.jar", 2}}},
        {"an empty jar listed without size", {{{"name", "vazia.jar"}}}, {{"vazia.jar", 0}}},
    };
    exe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base.path() / L"lib");
        for (const auto& [name, size] : c.locals) local(name, size);
        listing(c.rows);
        LogCapture caseLog;
        EXPECT_EQ(validate(), "");
        EXPECT_EQ(caseLog.lines(), (std::vector<std::string>{kStart, kSuccess}));
    }
    EXPECT_EQ(factory.opened, static_cast<int>(std::size(cases)));  // a new client for each listing
    expectNothingSentToTheWindow();
}

TEST_F(ValidacaoTest, FailsWithTheLibrariesOrTheExecutable) {
    std::string exePath = path("Zelmari.exe");
    TempDir elsewhere{"outro"};
    std::string absoluteExe = util::pathText(elsewhere.path() / L"bin" / L"Zelmari.exe");
    struct Case {
        const char* name;
        json rows;
        std::vector<std::pair<std::string, size_t>> locals;
        bool exePresent;
        std::string exeName;
        std::string message;
        std::vector<std::string> warnings;
        std::vector<std::string> errors;
    } cases[] = {
        {"one missing",
         {{{"name", "a.jar"}, {"size", 1}}, {{"name", "b.jar"}, {"size", 1}}},
         {{"a.jar", 1}},
         true,
         "Zelmari.exe",
         "Valida\u00e7\u00e3o de libs falhou.\nFaltando: [b.jar]\n",
         {"WARN Biblioteca faltando: b.jar"},
         {}},
        {"missing and divergent, in listing order",
         {{{"name", "a.jar"}, {"size", 1}}, {{"name", "b.jar"}, {"size", 120}}, {{"name", "c.jar"}, {"size", 1}}},
         {{"b.jar", 100}},
         true,
         "Zelmari.exe",
         "Valida\u00e7\u00e3o de libs falhou.\nFaltando: [a.jar, c.jar]\nTamanho divergente: [b.jar (local=100 remoto=120)]\n",
         {"WARN Biblioteca faltando: a.jar", "WARN Tamanho divergente para b.jar: local=100 remoto=120",
          "WARN Biblioteca faltando: c.jar"},
         {}},
        {"libraries and executable missing: only the libraries are reported",
         {{{"name", "a.jar"}, {"size", 1}}},
         {},
         false,
         "Zelmari.exe",
         "Valida\u00e7\u00e3o de libs falhou.\nFaltando: [a.jar]\n",
         {"WARN Biblioteca faltando: a.jar"},
         {}},
        {"a row without a usable size for a non-empty jar",
         {{{"name", "a.jar"}, {"size", "muitos"}}, {{"name", "b.jar"}}},
         {{"a.jar", 10}, {"b.jar", 4}},
         true,
         "Zelmari.exe",
         "Valida\u00e7\u00e3o de libs falhou.\nTamanho divergente: [a.jar (local=10 remoto=0), b.jar (local=4 remoto=0)]\n",
         {"WARN Tamanho divergente para a.jar: local=10 remoto=0", "WARN Tamanho divergente para b.jar: local=4 remoto=0"},
         {}},
        {"a negative size",
         {{{"name", "a.jar"}, {"size", -5}}},
         {{"a.jar", 0}},
         true,
         "Zelmari.exe",
         "Valida\u00e7\u00e3o de libs falhou.\nTamanho divergente: [a.jar (local=0 remoto=-5)]\n",
         {"WARN Tamanho divergente para a.jar: local=0 remoto=-5"},
         {}},
        {"the executable missing",
         json::array(),
         {},
         false,
         "Zelmari.exe",
         "Execut\u00e1vel principal n\u00e3o encontrado ap\u00f3s extra\u00e7\u00e3o: " + exePath,
         {},
         {"ERROR Execut\u00e1vel principal n\u00e3o encontrado: " + exePath}},
        {"an absolute executable path is tested as it stands",
         json::array(),
         {},
         true,
         absoluteExe,
         "Execut\u00e1vel principal n\u00e3o encontrado ap\u00f3s extra\u00e7\u00e3o: " + absoluteExe,
         {},
         {"ERROR Execut\u00e1vel principal n\u00e3o encontrado: " + absoluteExe}},
        {"a name with forward slashes is written with backslashes",
         json::array(),
         {},
         false,
         "bin/Zelmari.exe",
         "Execut\u00e1vel principal n\u00e3o encontrado ap\u00f3s extra\u00e7\u00e3o: " + path("bin\\Zelmari.exe"),
         {},
         {"ERROR Execut\u00e1vel principal n\u00e3o encontrado: " + path("bin\\Zelmari.exe")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base.path() / L"lib");
        fs::create_directories(base.path() / L"lib");
        for (const auto& [name, size] : c.locals) local(name, size);
        fs::remove(base.path() / L"Zelmari.exe");
        if (c.exePresent) exe();
        listing(c.rows);
        auto before = snapshot(base.path());
        LogCapture caseLog;

        EXPECT_EQ(validate(c.exeName), c.message);
        EXPECT_EQ(caseLog.lines("WARN"), c.warnings);
        EXPECT_EQ(caseLog.lines("ERROR"), c.errors);
        for (const auto& error : c.errors) EXPECT_EQ(caseLog.failureOf(error), "");  // no stack trace
        EXPECT_EQ(caseLog.lines("INFO"), std::vector<std::string>{kStart});
        EXPECT_EQ(snapshot(base.path()), before);
    }
    expectNothingSentToTheWindow();
}

TEST_F(ValidacaoTest, AnAbsoluteExecutableThatExistsPasses) {
    TempDir elsewhere{"outro"};
    support::writeFile(elsewhere.path() / L"Zelmari.exe", "MZ");
    listing(json::array());
    EXPECT_EQ(validate(util::pathText(elsewhere.path() / L"Zelmari.exe")), "");
    EXPECT_TRUE(log.contains(kSuccess));
}

TEST_F(ValidacaoTest, ARowWithoutANameIsTheLibraryFolderItself) {
    exe();
    // Present; a folder's size as Windows (and Wine) report it is 0.
    listing({{{"size", 0}}});
    EXPECT_EQ(validate(), "");
    listing({{{"size", 7}}});
    EXPECT_EQ(validate(), "Valida\u00e7\u00e3o de libs falhou.\nTamanho divergente: [ (local=0 remoto=7)]\n");
}

TEST_F(ValidacaoTest, AFailedListingEndsTheStageUnchanged) {
    local("a.jar", 1);
    exe();
    server.control({{"rules", {{{"path", "/api/v1/ftp/folder"}, {"responses", {{{"status", 500}}}}}}}});
    try {
        service.validarTudo("Zelmari.exe");
        FAIL() << "no failure";
    } catch (const exceptions::ExcecaoAtualizador&) {
        FAIL() << "the listing's failure must pass unchanged";
    } catch (const exceptions::IOException& e) {
        EXPECT_STREQ(e.what(), "Erro HTTP ao listar pasta remota: 500 - erro 500");
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{kStart});
    json requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"], "/api/v1/ftp/folder");
    EXPECT_EQ(requests[0]["query"], "directory=sistema%2Flib");
}

TEST(ExcecaoAtualizadorTest, CarriesItsMessageOnly) {
    exceptions::ExcecaoAtualizador failure("linha 1\nlinha 2\n");
    EXPECT_STREQ(failure.what(), "linha 1\nlinha 2\n");
    EXPECT_EQ(failure.cause(), nullptr);
    EXPECT_EQ(exceptions::describe(failure), "atualizador.exceptions.ExcecaoAtualizador: linha 1\nlinha 2\n");
    EXPECT_FALSE((std::is_base_of_v<exceptions::IOException, exceptions::ExcecaoAtualizador>));
}

}  // namespace
