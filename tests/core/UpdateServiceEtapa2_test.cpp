// Stage 2 against the sample update server: the package host answers the metadata request, the
// update API serves the download (ClienteApi), and the package is extracted into a base folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atualizador/core/Config.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/remote/PackageHostClient.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/FileTime.h"
#include "atualizador/util/Log.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"
#include "support/CountingClientFactory.h"
#include "support/LogCapture.h"
#include "support/RecordingWindow.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;
using atualizador::core::Config;
using atualizador::core::RemoteClient;
using atualizador::core::StageProgress;
using atualizador::core::UpdateService;
using atualizador::util::Instant;
using atualizador::util::pathText;
using atualizador::testing::CountingClientFactory;
using atualizador::testing::countRequests;
using atualizador::testing::LogCapture;
using atualizador::testing::readFile;
using atualizador::testing::RecordingWindow;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using atualizador::testing::zipFixture;
using atualizador::testing::zipFixtureContent;
using nlohmann::json;

namespace {

constexpr const char* kZip = "Zelmari-Kesmo.zip";
const Instant kRemoteTime = Instant::ofEpochMilli(1714557600000);  // 2024-05-01T10:00:00Z, the host's copy
const Instant kApiTime = Instant::ofEpochMilli(1672531200000);     // 2023-01-01T00:00:00Z, through the API

// The stage as the window would see it at one downloaded chunk.
struct ProgressPoint {
    std::int64_t total;
    std::int64_t done;
    bool indeterminate;
};

// The real client, with a look at the stage progress after each chunk.
class ObservedClient : public RemoteClient {
public:
    ObservedClient(std::unique_ptr<RemoteClient> real, std::function<void()> afterChunk)
        : real_(std::move(real)), afterChunk_(std::move(afterChunk)) {}
    std::vector<RemoteJar> listLibFolderWithSize() override { return real_->listLibFolderWithSize(); }
    using RemoteClient::downloadFile;
    void downloadFile(const std::string& remotePath, const fs::path& target, const ChunkCallback& onChunk) override {
        real_->downloadFile(remotePath, target, [&](std::int64_t n) {
            onChunk(n);
            afterChunk_();
        });
    }
    void close() override { real_->close(); }

private:
    std::unique_ptr<RemoteClient> real_;
    std::function<void()> afterChunk_;
};

// One run of stage 2 in a base folder of its own.
struct StageRun {
    TempDir base{"etapa2-base"};
    RecordingWindow window;
    StageProgress stage{window, window, window.poster()};
    CountingClientFactory factory{"", {.backoffBase = std::chrono::milliseconds(10)}};
    atualizador::remote::PackageHostClient packageHost;
    LogCapture log;
    std::vector<ProgressPoint> download;

    explicit StageRun(UpdateServer& server) : packageHost(server.packageBaseUrl()) {
        atualizador::util::ProcessProperties::set(Config::kBasePathProperty, pathText(base.path()));
        factory.url = server.apiBaseUrl();
        factory.wrap = [this](std::unique_ptr<RemoteClient> real) {
            return std::make_unique<ObservedClient>(std::move(real), [this] {
                download.push_back({stage.totalUnits(), stage.done(), window.indeterminate});
            });
        };
    }
    fs::path package() const { return base.path() / kZip; }
    void putPackage(const std::string& bytes, std::int64_t offsetMillis) {
        writeFile(package(), bytes);
        atualizador::util::setLastModified(package(), Instant::ofEpochMilli(kRemoteTime.toEpochMilli() + offsetMillis));
    }
    void etapa2() {
        UpdateService service(factory, packageHost, stage, window);
        service.etapa2Zip(kZip);
    }
    bool logged(const std::string& line) const { return log.contains(line); }
    bool loggedStarting(const std::string& start) const {
        for (const std::string& line : log.lines()) {
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    }
    bool finished() const {
        return !window.labelTexts.empty() && window.labelTexts.back().rfind("Etapa 2 concluída", 0) == 0;
    }
    bool extracted() const {
        return fs::exists(base.path() / L"big.txt") &&
               readFile(base.path() / L"big.txt") == zipFixtureContent("deflated", "big.txt") &&
               readFile(base.path() / L"random.bin") == zipFixtureContent("deflated", "random.bin");
    }
};

class Etapa2Test : public ::testing::Test {
protected:
    TempDir root{"etapa2-server"};
    std::string package = readFile(zipFixture("deflated.zip"));
    std::unique_ptr<UpdateServer> server;

    void SetUp() override {
        writeFile(root.path() / kZip, package);
        writeFile(root.path() / L"sistema" / kZip, package);
        atualizador::util::setLastModified(root.path() / kZip, kRemoteTime);
        atualizador::util::setLastModified(root.path() / L"sistema" / kZip, kApiTime);
        server = std::make_unique<UpdateServer>(root.path());
        atualizador::util::Log::setRootLevel(atualizador::util::LogLevel::Debug);
    }
    void TearDown() override { atualizador::util::Log::setRootLevel(atualizador::util::LogLevel::Info); }

    // The package host's next answer to the metadata request.
    void hostAnswers(const json& answer) {
        server->control({{"clearRequests", true}, {"rules", {{{"path", std::string("/pkg/") + kZip}, {"responses", {answer}}}}}});
    }
    int downloads() const { return static_cast<int>(countRequests(server->requests(), "/api/v1/ftp/download")); }
    std::string size() const { return std::to_string(package.size()); }
};

TEST_F(Etapa2Test, NoLocalPackage) {
    StageRun run(*server);
    run.etapa2();
    const std::string path = pathText(run.package());
    EXPECT_EQ(run.log.lines(), (std::vector<std::string>{
                                   "INFO Etapa 2: Verificando arquivos de atualização...",
                                   "DEBUG lastModified (millis) recebido: 1714557600000",
                                   "DEBUG Header Last-Modified bruto: Wed, 01 May 2024 10:00:00 GMT",
                                   "DEBUG Usando lastModified lido pela conexão HTTP: 2024-05-01T10:00:00Z",
                                   "DEBUG Instant do servidor (UTC): 2024-05-01T10:00Z",
                                   "DEBUG Data/hora convertida para America/Sao_Paulo: 2024-05-01T07:00-03:00[America/Sao_Paulo]",
                                   "INFO Arquivo local não existe: " + path,
                                   "INFO Precisa baixar zip? true",
                                   "INFO Baixando arquivo Zelmari-Kesmo.zip (" + size() + " bytes)...",
                                   "INFO Download concluído: Zelmari-Kesmo.zip",
                                   "DEBUG Aplicado lastModified ao ZIP " + path + " -> 2024-05-01T10:00:00Z",
                                   "INFO Extraindo arquivos do pacote Zelmari-Kesmo.zip...",
                               }));
    EXPECT_EQ(run.window.messages, std::vector<std::string>{"Verificando arquivos de atualização"});
    EXPECT_EQ(run.factory.opened, 1);
    EXPECT_EQ(readFile(run.package()), package);
    EXPECT_EQ(atualizador::util::readBasicAttributes(run.package()).lastModified, kRemoteTime);
    EXPECT_TRUE(run.extracted());

    // Absolute byte progress against the announced size, then the extraction's own total.
    ASSERT_FALSE(run.download.empty());
    for (const ProgressPoint& p : run.download) {
        EXPECT_EQ(p.total, static_cast<std::int64_t>(package.size()));
        EXPECT_FALSE(p.indeterminate);
    }
    EXPECT_EQ(run.download.back().done, static_cast<std::int64_t>(package.size()));
    EXPECT_EQ(run.stage.totalUnits(), 320000 + 5 + 70000);
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.window.value, 100);
}

TEST_F(Etapa2Test, TheSixtySecondTolerance) {
    struct Case {
        std::int64_t offset;  // local time minus the host's
        bool download;
    } cases[] = {{60000, false}, {-60000, false}, {0, false}, {60001, true}, {-60001, true}, {120000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        hostAnswers({});
        StageRun run(*server);
        run.putPackage(package, c.offset);
        writeFile(run.base.path() / L"big.txt", "alterado localmente\n");
        run.etapa2();
        EXPECT_TRUE(run.logged("INFO Diferença absoluta de tempo: " + std::to_string(std::llabs(c.offset)) +
                               " ms (tolerância 60000 ms) -> mesmoInstante=" + (c.download ? "false" : "true")));
        EXPECT_TRUE(run.logged("INFO Comparando tamanhos: remoto=" + size() + " bytes, local=" + size() +
                               " bytes, tamanhoConhecido=true, mesmoTamanho=true"));
        EXPECT_TRUE(run.logged(std::string("INFO Decisão final precisaBaixarZip: ") + (c.download ? "true" : "false")));
        EXPECT_TRUE(run.logged(std::string("INFO Precisa baixar zip? ") + (c.download ? "true" : "false")));
        EXPECT_EQ(run.logged("INFO Pacote já atualizado, download pulado."), !c.download);
        EXPECT_EQ(downloads(), c.download ? 1 : 0);
        EXPECT_EQ(run.factory.opened, 1);
        // Either way the package is extracted, over local changes.
        EXPECT_TRUE(run.extracted());
        EXPECT_TRUE(run.finished());
        if (!c.download) {
            EXPECT_NE(std::find(run.window.labelTexts.begin(), run.window.labelTexts.end(),
                                "Etapa 2: pacote já atualizado (download pulado)"),
                      run.window.labelTexts.end());
        }
    }
}

TEST_F(Etapa2Test, TheLocalTimesInTheLog) {
    hostAnswers({});
    StageRun run(*server);
    run.putPackage(package, 30123);
    run.etapa2();
    EXPECT_TRUE(run.logged("INFO Comparando data de modificação:"));
    EXPECT_TRUE(run.logged("INFO    Remoto (America/Sao_Paulo): 2024-05-01T07:00-03:00[America/Sao_Paulo] (UTC=2024-05-01T10:00:00Z)"));
    EXPECT_TRUE(run.logged("INFO    Local  (America/Sao_Paulo): 2024-05-01T07:00:30.123-03:00[America/Sao_Paulo] (UTC=2024-05-01T10:00:30.123Z)"));
}

TEST_F(Etapa2Test, AnnouncedSizes) {
    struct Case {
        const char* name;
        json answer;
        std::string local;
        bool download;
        std::string sizes;
    } cases[] = {
        {"size 0", {{"contentLength", 0}}, package, false,
         "remoto=0 bytes, local=" + size() + " bytes, tamanhoConhecido=false, mesmoTamanho=false"},
        {"no size", {{"headers", {{"Content-Length", nullptr}}}}, std::string(99, 'x'), false,
         "remoto=-1 bytes, local=99 bytes, tamanhoConhecido=false, mesmoTamanho=false"},
        {"100 and 99", {{"contentLength", 100}}, std::string(99, 'x'), true,
         "remoto=100 bytes, local=99 bytes, tamanhoConhecido=true, mesmoTamanho=false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostAnswers(c.answer);
        StageRun run(*server);
        run.putPackage(c.local, 0);
        run.etapa2();
        // A kept local file that is no package: its extraction finds no entries and writes nothing.
        EXPECT_EQ(readFile(run.package()), c.download ? package : c.local);
        EXPECT_EQ(run.extracted(), c.download || c.local == package);
        EXPECT_TRUE(run.logged("INFO Comparando tamanhos: " + c.sizes));
        EXPECT_EQ(downloads(), c.download ? 1 : 0);
    }
}

TEST_F(Etapa2Test, NoTimeFromTheHostForcesTheDownload) {
    hostAnswers({{"headers", {{"Last-Modified", nullptr}, {"Content-Length", nullptr}}}});
    StageRun run(*server);
    run.putPackage(package, 0);
    run.etapa2();
    EXPECT_TRUE(run.logged("DEBUG lastModified (millis) recebido: 0"));
    EXPECT_TRUE(run.logged("DEBUG Header Last-Modified bruto: null"));
    EXPECT_TRUE(run.logged("WARN Não foi possível obter last-modified remoto; forçando download do pacote Zelmari-Kesmo.zip"));
    EXPECT_FALSE(run.loggedStarting("INFO Precisa baixar zip?"));
    EXPECT_FALSE(run.loggedStarting("INFO Comparando"));
    EXPECT_TRUE(run.logged("INFO Baixando arquivo Zelmari-Kesmo.zip (-1 bytes)..."));
    EXPECT_FALSE(run.loggedStarting("DEBUG Aplicado lastModified"));
    EXPECT_EQ(downloads(), 1);
    // An indeterminate bar during the download; the time stays the one the download applied.
    ASSERT_FALSE(run.download.empty());
    for (const ProgressPoint& p : run.download) {
        EXPECT_EQ(p.total, 0);
        EXPECT_EQ(p.done, 0);
        EXPECT_TRUE(p.indeterminate);
    }
    EXPECT_EQ(atualizador::util::readBasicAttributes(run.package()).lastModified, kApiTime);
    EXPECT_TRUE(run.extracted());
}

TEST_F(Etapa2Test, AnErrorStatusWithABody) {
    hostAnswers({{"status", 404}, {"body", "<html>404</html>"}, {"headers", {{"Last-Modified", nullptr}}}});
    StageRun run(*server);
    run.etapa2();
    EXPECT_TRUE(run.logged("WARN Não foi possível obter last-modified remoto; forçando download do pacote Zelmari-Kesmo.zip"));
    EXPECT_TRUE(run.logged("INFO Baixando arquivo Zelmari-Kesmo.zip (16 bytes)..."));
    ASSERT_FALSE(run.download.empty());
    EXPECT_EQ(run.download.front().total, 16);
    EXPECT_EQ(run.download.back().done, static_cast<std::int64_t>(package.size()));
    EXPECT_TRUE(run.extracted());
}

TEST_F(Etapa2Test, RawLastModifiedTexts) {
    {  // read by the fallback, not as an HTTP date: the comparison runs
        hostAnswers({{"headers", {{"Last-Modified", "1 May 2024 07:00 -0300"}}}});
        StageRun run(*server);
        run.putPackage(package, 0);
        run.etapa2();
        EXPECT_TRUE(run.logged("DEBUG lastModified (millis) recebido: 0"));
        EXPECT_TRUE(run.logged("DEBUG Header Last-Modified bruto: 1 May 2024 07:00 -0300"));
        EXPECT_TRUE(run.logged("DEBUG Parseado Last-Modified header RFC1123 -> 2024-05-01T10:00:00Z"));
        EXPECT_TRUE(run.logged("INFO Precisa baixar zip? false"));
        EXPECT_EQ(downloads(), 0);
    }
    {  // neither reading accepts it
        hostAnswers({{"headers", {{"Last-Modified", "2024-05-01T10:00:00Z"}}}});
        StageRun run(*server);
        run.putPackage(package, 0);
        run.etapa2();
        EXPECT_TRUE(run.logged("WARN Falha ao parsear Last-Modified header '2024-05-01T10:00:00Z': Text "
                               "'2024-05-01T10:00:00Z' could not be parsed at index 2"));
        EXPECT_TRUE(run.logged("WARN Não foi possível obter last-modified remoto; forçando download do pacote Zelmari-Kesmo.zip"));
        EXPECT_EQ(downloads(), 1);
    }
}

TEST_F(Etapa2Test, AFailedDownloadExtractsNothing) {
    server->control({{"rules", {{{"path", "/api/v1/ftp/download"}, {"repeat", true}, {"responses", {{{"status", 500}}}}}}}});
    StageRun run(*server);
    EXPECT_THROW(run.etapa2(), atualizador::exceptions::IOException);
    EXPECT_FALSE(run.loggedStarting("INFO Download concluído"));
    EXPECT_FALSE(run.loggedStarting("INFO Extraindo"));
    EXPECT_FALSE(fs::exists(run.base.path() / L"big.txt"));
    EXPECT_FALSE(run.finished());
}

TEST_F(Etapa2Test, ARepeatedAttemptCountsItsBytesAgain) {
    // Attempt 1 ends after 1000 bytes; attempt 2 reports the whole package from its start again,
    // and the download total goes on from where attempt 1 left it.
    server->control({{"rules", {{{"path", "/api/v1/ftp/download"}, {"responses", {{{"cutAfter", 1000}}}}}}}});
    StageRun run(*server);
    run.etapa2();
    EXPECT_EQ(downloads(), 2);
    ASSERT_FALSE(run.download.empty());
    std::int64_t previous = 0;
    bool sawTheCut = false;
    for (const ProgressPoint& p : run.download) {
        EXPECT_EQ(p.total, static_cast<std::int64_t>(package.size()));
        EXPECT_GT(p.done, previous);
        sawTheCut = sawTheCut || p.done == 1000;
        previous = p.done;
    }
    EXPECT_TRUE(sawTheCut);
    EXPECT_EQ(run.download.back().done, 1000 + static_cast<std::int64_t>(package.size()));
    EXPECT_EQ(readFile(run.package()), package);
    EXPECT_TRUE(run.extracted());
    EXPECT_TRUE(run.finished());
}

TEST_F(Etapa2Test, AnEntryThatCannotBeExtractedEndsTheStage) {
    struct Case {
        const char* package;
        std::string failure;  // its beginning
        bool firstExtracted;
    } cases[] = {
        // Only the extraction looks at names: the entry before the traversal stays.
        {"traversal-0.zip", "Zip traversal: ../evil.txt", true},
        // The estimate reads every entry's data first: nothing is written.
        {"damaged-second.zip", "Pacote ZIP inválido (entrada second.txt): ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        std::string bad = readFile(zipFixture(c.package));
        writeFile(root.path() / kZip, bad);
        writeFile(root.path() / L"sistema" / kZip, bad);
        StageRun run(*server);
        try {
            run.etapa2();
            ADD_FAILURE() << "stage 2 succeeded";
        } catch (const atualizador::exceptions::IOException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.failure, 0), 0u) << e.what();
        }
        EXPECT_TRUE(run.logged("INFO Extraindo arquivos do pacote Zelmari-Kesmo.zip..."));
        EXPECT_FALSE(run.finished());
        for (const std::string& text : run.window.labelTexts) EXPECT_EQ(text.find("Etapa 2 concluída"), std::string::npos) << text;
        EXPECT_EQ(fs::exists(run.base.path() / L"first.txt"), c.firstExtracted);
        EXPECT_FALSE(fs::exists(run.base.path() / L"after.txt"));
        EXPECT_FALSE(fs::exists(run.base.path().parent_path() / L"evil.txt"));
    }
}

}  // namespace
