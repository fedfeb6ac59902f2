#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/ExecutionException.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"
#include "support/CountingClientFactory.h"
#include "support/LogCapture.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;
using namespace atualizador;
using namespace atualizador::testing;
using nlohmann::json;

namespace {

const std::string kBullet = " \xE2\x80\xA2 ~";

// A base folder with its lib, a server folder with sistema/lib, the server, and the engine.
struct Stage1 {
    TempDir base{"atualizador-base"};
    TempDir served{"atualizador-served"};
    fs::path lib = base.path() / "lib";
    fs::path remoteLib = served.path() / "sistema" / "lib";
    std::unique_ptr<UpdateServer> server;
    RecordingWindow window;
    core::StageProgress progress{window, window, window.poster()};

    // Short back-off so that failing downloads do not slow the suite down.
    CountingClientFactory factory{"", {.backoffBase = std::chrono::milliseconds(50)}};
    struct UnaskedPackageHost : core::UpdateService::PackageHost {
        core::UpdateService::PackageInfo packageInfo(const std::string& zipName) override {
            ADD_FAILURE() << "stage 1 asked the package host about " << zipName;
            return {};
        }
    } packageHost;
    core::UpdateService service{factory, packageHost, progress, window};

    Stage1() {
        fs::create_directories(remoteLib);
        server = std::make_unique<UpdateServer>(served.path());
        factory.url = server->apiBaseUrl();
        util::ProcessProperties::set(core::Config::kBasePathProperty, util::pathText(base.path()));
    }
    void remote(const std::string& name, size_t size, char fill = 'r') {
        writeFile(remoteLib / name, std::string(size, fill));
    }
    void local(const std::string& name, size_t size) { writeFile(lib / name, std::string(size, 'l')); }
    // The listing answered by a scripted body instead of the folder's contents.
    void listing(const json& rows, json more = json::array()) {
        json rules = json::array({{{"path", "/api/v1/ftp/folder"}, {"responses", {{{"body", rows.dump()}}}}, {"repeat", true}}});
        for (auto& rule : more) rules.push_back(rule);
        server->control({{"rules", rules}});
    }
    std::vector<json> downloads() const {
        std::vector<json> out;
        for (auto& r : server->requests()) {
            if (r["path"] == "/api/v1/ftp/download") out.push_back(r);
        }
        return out;
    }
};

TEST(Etapa1LibsTest, DownloadsThePendingLibrariesAndDeletesTheObsoleteJar) {
    Stage1 s;
    s.remote("a.jar", 1000);
    s.remote("b.jar", 3000);
    s.remote("same.jar", 10);
    s.local("same.jar", 10);
    s.local("b.jar", 5);
    s.local("Old.jar", 7);
    s.local("Antiga.JAR", 7);  // the pattern is case-sensitive: not a jar to the stage
    s.local("notes.txt", 7);
    LogCapture log;

    s.service.etapa1Libs();

    EXPECT_EQ(readFile(s.lib / "a.jar"), std::string(1000, 'r'));
    EXPECT_EQ(readFile(s.lib / "b.jar"), std::string(3000, 'r'));
    EXPECT_EQ(readFile(s.lib / "same.jar"), std::string(10, 'l'));
    EXPECT_FALSE(fs::exists(s.lib / "Old.jar"));
    EXPECT_TRUE(fs::exists(s.lib / "Antiga.JAR"));
    EXPECT_TRUE(fs::exists(s.lib / "notes.txt"));
    EXPECT_EQ(s.downloads().size(), 2u);
    EXPECT_EQ(s.factory.opened, 3);  // the listing and one client per download

    EXPECT_EQ(s.window.messages, std::vector<std::string>{"Verificando bibliotecas do sistema, aguarde..."});
    EXPECT_EQ(s.progress.totalUnits(), 4000);
    ASSERT_GE(s.window.labelTexts.size(), 3u);
    EXPECT_EQ(s.window.labelTexts.front(), "Etapa 1: baixando 2 libs");
    EXPECT_EQ(s.window.labelTexts.back(), "Etapa 1 concluída" + kBullet + "00:00 restantes");
    for (size_t i = 1; i + 1 < s.window.labelTexts.size(); ++i) {
        EXPECT_EQ(s.window.labelTexts[i].rfind("Etapa 1: baixando libs..." + kBullet, 0), 0u) << s.window.labelTexts[i];
    }
    EXPECT_EQ(s.window.value, 100);

    std::vector<std::string> info = log.lines("INFO");
    std::vector<std::string> expected = {
        "INFO Etapa 1: Verificando bibliotecas do sistema...",
        "INFO Pasta de libs: " + util::pathText(s.lib),
        "INFO Obtendo lista de libs remotas via API...",
    };
    ASSERT_GE(info.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(info.begin(), info.begin() + 3), expected);
    // The server lists by name: a.jar, b.jar, same.jar.
    EXPECT_EQ(info[3], "INFO Lib pendente ou divergente: a.jar (size esperado=1000, atual=0)");
    EXPECT_EQ(info[4], "INFO Lib pendente ou divergente: b.jar (size esperado=3000, atual=5)");
    EXPECT_EQ(info[5], "INFO Total de libs para baixar: 2 (4000 bytes)");
    EXPECT_TRUE(log.contains("INFO Baixando lib: a.jar"));
    EXPECT_TRUE(log.contains("INFO Baixando lib: b.jar"));
    EXPECT_EQ(info.back(), "INFO Removendo lib obsoleta: Old.jar");
}

TEST(Etapa1LibsTest, NothingPendingDeletesNothing) {
    for (bool emptyListing : {true, false}) {
        Stage1 s;
        s.local("Old.jar", 3);
        if (!emptyListing) {
            s.remote("a.jar", 4);
            s.local("a.jar", 4);
        }
        LogCapture log;
        s.service.etapa1Libs();
        EXPECT_TRUE(fs::exists(s.lib / "Old.jar"));
        EXPECT_TRUE(s.downloads().empty());
        EXPECT_TRUE(log.contains("INFO Nenhuma biblioteca pendente para download."));
        ASSERT_FALSE(s.window.labelTexts.empty());
        EXPECT_EQ(s.window.labelTexts.front(), "Etapa 1: nenhuma lib pendente");
        EXPECT_EQ(s.window.labelTexts.back(), "Etapa 1 concluída (nenhuma lib pendente)" + kBullet + "00:00 restantes");
        EXPECT_EQ(s.window.value, 100);
    }
}

TEST(Etapa1LibsTest, AnEntryWithoutSizeCountsFilesAndAnyListedNameIsFetched) {
    Stage1 s;
    s.remote("a.jar", 100);
    s.remote("leia-me.txt", 50);
    s.listing(json::array({{{"name", "a.jar"}, {"size", 100}}, {{"name", "leia-me.txt"}, {"size", 0}}}));
    s.service.etapa1Libs();
    EXPECT_EQ(s.progress.totalUnits(), 2);  // files, not bytes
    EXPECT_EQ(s.progress.done(), 2);
    EXPECT_EQ(readFile(s.lib / "leia-me.txt"), std::string(50, 'r'));
    EXPECT_EQ(s.window.labelTexts.front(), "Etapa 1: baixando 2 libs");
}

TEST(Etapa1LibsTest, TheFirstFailureInListingOrderEndsTheStageWrapped) {
    Stage1 s;
    s.remote("a.jar", 100);
    s.remote("b.jar", 100);
    s.remote("c.jar", 100);
    s.local("Old.jar", 1);
    // b.jar's failure is the first in task order and the last in time (c.jar fails at once).
    json notFound = {{"status", 404}, {"body", "sumiu"}, {"headerDelayMs", 400}};
    s.listing(json::array({{{"name", "a.jar"}, {"size", 100}}, {{"name", "b.jar"}, {"size", 100}}, {{"name", "c.jar"}, {"size", 100}}}),
              json::array({{{"path", "/api/v1/ftp/download"}, {"query", {{"filePath", "sistema/lib/b.jar"}}}, {"responses", {notFound}}, {"repeat", true}},
                           {{"path", "/api/v1/ftp/download"}, {"query", {{"filePath", "sistema/lib/c.jar"}}}, {"responses", {{{"status", 403}}}}, {"repeat", true}}}));
    try {
        s.service.etapa1Libs();
        FAIL() << "stage 1 succeeded";
    } catch (const exceptions::ExecutionException& e) {
        ASSERT_TRUE(e.cause());
        try {
            std::rethrow_exception(e.cause());
        } catch (const exceptions::IOException& cause) {
            EXPECT_STREQ(cause.what(), "Erro HTTP ao baixar arquivo: 404 - sumiu");
        }
        EXPECT_EQ(std::string(e.what()), "atualizador.exceptions.IOException: Erro HTTP ao baixar arquivo: 404 - sumiu");
    }
    EXPECT_EQ(readFile(s.lib / "a.jar"), std::string(100, 'r'));
    EXPECT_TRUE(fs::exists(s.lib / "Old.jar"));  // no clean-up after a failure
    EXPECT_EQ(s.downloads().size(), 7u);          // a.jar once, b.jar and c.jar three times each
}

TEST(Etapa1LibsTest, FailuresBeforeTheDownloads) {
    {
        Stage1 s;  // lib is a file: the stage fails before it asks the server
        writeFile(s.lib, "x");
        EXPECT_THROW(s.service.etapa1Libs(), exceptions::IOException);
        EXPECT_TRUE(s.server->requests().empty());
    }
    {
        Stage1 s;
        s.server->control({{"rules", json::array({{{"path", "/api/v1/ftp/folder"}, {"responses", {{{"status", 500}, {"body", "fora"}}}}}})}});
        try {
            s.service.etapa1Libs();
            FAIL();
        } catch (const exceptions::IOException& e) {
            EXPECT_STREQ(e.what(), "Erro HTTP ao listar pasta remota: 500 - fora");
        }
    }
}

// Names refused before anything is written: the stage fails with the download task's I/O error,
// which names the entry; nothing is downloaded, nothing appears in or beside the library folder.
TEST(Etapa1LibsTest, NamesThatAreNoFileOfTheLibraryFolderAreRefused) {
    struct Case {
        std::string name;
        std::string refusal;
    } cases[] = {
        {"../fora.jar", "fora da pasta de libs"},
        {"sub/../../fora.jar", "fora da pasta de libs"},
        {"C:\\fora.jar", "fora da pasta de libs"},
        // A sibling folder "lİb": to NTFS the dotted capital İ is no I.
        {"../l\xC4\xB0" "b/fora.jar", "fora da pasta de libs"},
        // NUL only, so that a missing refusal reaches no other device; the other device and
        // stream forms are in tests/util/PathContainment_test.cpp.
        {"nul.jar", "nome reservado a dispositivo do Windows"},
        {"NUL .jar", "nome reservado a dispositivo do Windows"},
        {"sub/Nul/a.jar", "nome reservado a dispositivo do Windows"},
        {"a.jar:fluxo", "fluxo de dados alternativo (':')"},
    };
    Stage1 s;
    s.local("a.jar", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.listing(json::array({{{"name", c.name}, {"size", 5}}}));
        LogCapture log;
        try {
            s.service.etapa1Libs();
            ADD_FAILURE() << "stage 1 succeeded";
        } catch (const exceptions::ExecutionException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "atualizador.exceptions.IOException: Nome de lib recusado, " + c.refusal + ": " + c.name);
        }
        EXPECT_TRUE(log.contains("INFO Lib pendente ou divergente: " + c.name + " (size esperado=5, atual=0)"));
    }
    EXPECT_TRUE(s.downloads().empty());
    std::vector<std::string> beside, inside;
    for (const auto& item : fs::directory_iterator(s.base.path())) beside.push_back(util::pathText(item.path().filename()));
    for (const auto& item : fs::directory_iterator(s.lib)) inside.push_back(util::pathText(item.path().filename()));
    EXPECT_EQ(beside, std::vector<std::string>{"lib"});
    EXPECT_EQ(inside, std::vector<std::string>{"a.jar"});
}

// A row naming a folder in lib, and a row without a name (the library folder itself), compare by
// the size that the file system reports for a folder: 0.
TEST(Etapa1LibsTest, FolderRowsCompareByTheFolderSize) {
    Stage1 s;
    fs::create_directories(s.lib / "ext");
    s.local("a.jar", 4);
    s.remote("a.jar", 4);
    s.listing(json::array({{{"name", "a.jar"}, {"size", 4}}, {{"name", "ext"}, {"size", 0}}, {{"size", 0}}, {{"name", nullptr}, {"size", 0}}}));
    LogCapture log;
    s.service.etapa1Libs();
    EXPECT_TRUE(log.contains("INFO Nenhuma biblioteca pendente para download."));
    EXPECT_TRUE(s.downloads().empty());
    EXPECT_TRUE(fs::is_directory(s.lib / "ext"));

    // Listed with another size, the folder is pending like any row; its download is what fails.
    s.listing(json::array({{{"name", "ext"}, {"size", 4096}}}));
    EXPECT_THROW(s.service.etapa1Libs(), exceptions::ExecutionException);
    EXPECT_TRUE(log.contains("INFO Lib pendente ou divergente: ext (size esperado=4096, atual=0)"));
}

// Lib.jar on disk and lib.jar listed are one file to NTFS: the download rewrites it, and it is no
// obsolete jar.
TEST(Etapa1LibsTest, AJarListedInAnotherLetterCaseIsRewrittenAndKept) {
    Stage1 s;
    s.local("Lib.jar", 5);
    s.local("Old.jar", 7);
    s.remote("lib.jar", 10);
    LogCapture log;
    s.service.etapa1Libs();
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(s.lib)) names.push_back(util::pathText(item.path().filename()));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(util::toLowerPtBr(names[0]), "lib.jar");
    EXPECT_EQ(readFile(s.lib / util::toPath(names[0])), std::string(10, 'r'));
    EXPECT_EQ(s.downloads().size(), 1u);
    EXPECT_TRUE(log.contains("INFO Removendo lib obsoleta: Old.jar"));
    EXPECT_FALSE(log.contains("INFO Removendo lib obsoleta: Lib.jar"));
}

TEST(Etapa1LibsTest, DownloadsRunInParallelUpToThePoolSize) {
    Stage1 s;
    const int threads = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    const int libs = threads + 2;
    for (int i = 0; i < libs; ++i) s.remote("lib" + std::to_string(i) + ".jar", 64);
    s.server->closeGate("/api/v1/ftp/download");
    std::exception_ptr failure;
    std::jthread worker = util::startThread("atualizacao", [&] {
        try {
            s.service.etapa1Libs();
        } catch (...) {
            failure = std::current_exception();
        }
    });

    // The pool fills up behind the closed gate...
    json gate;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((gate = s.server->gate())["arrived"] < threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(gate["inFlight"], threads) << gate.dump();
    // ...and nothing more arrives while every worker waits: a pool with a thread too many shows
    // it here (a slow machine can only make the look miss it, never fail a right pool).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(s.server->gate()["arrivedClosed"], threads);
    s.server->openGate();
    worker.join();

    if (failure) std::rethrow_exception(failure);
    gate = s.server->gate();
    EXPECT_EQ(gate["arrived"], libs) << gate.dump();
    EXPECT_EQ(gate["peak"], threads) << gate.dump();
    EXPECT_EQ(gate["released"], 0) << gate.dump();
    for (int i = 0; i < libs; ++i) EXPECT_EQ(fs::file_size(s.lib / ("lib" + std::to_string(i) + ".jar")), 64u) << i;
}

TEST(Etapa1LibsTest, InterruptionWhileDownloadsAreSlowEndsTheStagePromptly) {
    Stage1 s;
    s.remote("a.jar", 4000000);
    s.remote("b.jar", 4000000);
    // 50 s per library, while one read of 64 KiB takes 0.8 s: Wine's WinHTTP returns a read that
    // is in progress only once its buffer is full, so the stage can end only between reads.
    s.server->control({{"rules", json::array({{{"path", "/api/v1/ftp/download"}, {"responses", {{{"bytesPerSecond", 80000}}}}, {"repeat", true}}})}});
    std::exception_ptr failure;
    std::jthread worker = util::startThread("atualizacao", [&] {
        try {
            s.service.etapa1Libs();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Both bodies are arriving.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::vector<json> d = s.downloads();
        size_t arriving = std::count_if(d.begin(), d.end(), [](const json& r) { return r["bodySent"].get<std::int64_t>() > 0; });
        if (arriving == 2 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto stopAsked = std::chrono::steady_clock::now();
    worker.request_stop();
    worker.join();
    auto took = std::chrono::steady_clock::now() - stopAsked;
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), exceptions::InterruptedException);
    // Neither download had been sent whole when the stage ended.
    std::vector<json> d = s.downloads();
    ASSERT_EQ(d.size(), 2u);
    for (const json& r : d) EXPECT_FALSE(r["complete"]) << r.dump();
    // Under Wine that is up to one read's time; on Windows the pending read is abandoned at once.
    std::printf("stage 1 ended %lld ms after the interruption\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

}  // namespace
