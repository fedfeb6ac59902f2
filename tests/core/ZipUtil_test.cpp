#include "atualizador/core/ZipUtil.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/WinHandles.h"
#include "support/Failures.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"
#include "support/ZipWriter.h"

namespace fs = std::filesystem;
using atualizador::core::ZipUtil;
using atualizador::exceptions::IOException;
using atualizador::testing::modificationMillis;
using atualizador::testing::ioFailureMessage;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::writeFile;
using atualizador::testing::zipFixture;
using atualizador::testing::zipFixtureContent;
using atualizador::util::pathText;
using atualizador::util::toPath;

namespace {

struct RecordingProgress : ZipUtil::Progress {
    std::vector<std::int64_t> adds;
    std::vector<std::string> messages;
    std::function<void()> onAdd;
    void add(std::int64_t bytes, const std::string& message) override {
        adds.push_back(bytes);
        messages.push_back(message);
        if (onAdd) onAdd();
    }
    std::int64_t total() const {
        std::int64_t sum = 0;
        for (std::int64_t n : adds) sum += n;
        return sum;
    }
};

// A destination folder "base" inside a temporary folder of its own.
struct Destination {
    TempDir temp{"atualizador-zip"};
    fs::path dest = temp.path() / L"base";
    Destination() { fs::create_directories(dest); }
};

void extract(const std::string& package, const fs::path& dest, ZipUtil::Progress& progress) {
    ZipUtil::extractWithProgress(zipFixture(package), dest, progress);
}

void extract(const std::string& package, const fs::path& dest) {
    RecordingProgress progress;
    extract(package, dest, progress);
}

// Relative path -> contents ("<pasta>" for a folder).
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        std::string relative = pathText(item.path().lexically_relative(folder));
        tree[relative] = item.is_directory() ? "<pasta>" : readFile(item.path());
    }
    return tree;
}

std::int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(ZipUtilTest, ExtractsThePackagesOfRealTools) {
    for (const char* package : {"stored.zip", "deflated.zip", "zip64.zip", "stream.zip", "nosig-descriptor.zip",
                                "infozip.zip", "infozip-stream.zip", "infozip-stdin.zip", "bsdtar.zip"}) {
        SCOPED_TRACE(package);
        Destination d;
        RecordingProgress progress;
        extract(package, d.dest, progress);

        std::string stem = std::string(package).substr(0, std::string(package).size() - 4);
        fs::path contentDir = zipFixture("content") / toPath(stem);
        std::int64_t bytes = 0;
        for (const auto& item : fs::recursive_directory_iterator(contentDir)) {
            if (item.is_directory()) continue;
            std::string name = pathText(item.path().lexically_relative(contentDir));
            EXPECT_EQ(readFile(d.dest / toPath(name)), readFile(item.path())) << name;
            bytes += static_cast<std::int64_t>(fs::file_size(item.path()));
        }
        EXPECT_EQ(progress.total(), bytes);
        for (std::size_t i = 0; i < progress.adds.size(); ++i) {
            EXPECT_GT(progress.adds[i], 0);  // folders and empty files make no call
            EXPECT_LE(progress.adds[i], 65536);
            EXPECT_EQ(progress.messages[i], "Etapa 2: extraindo arquivos...");
        }
    }
}

TEST(ZipUtilTest, Estimate) {
    struct Case {
        const char* package;
        std::int64_t bytes;
    } cases[] = {
        {"stored.zip", 66},
        {"deflated.zip", 320000 + 0 + 5 + 70000},
        {"zip64.zip", 600 + 100000},
        {"infozip.zip", 3 + 5000 + 14 + 6},
        // Sizes that only data descriptors give add nothing.
        {"stream.zip", 0},
        {"infozip-stream.zip", 0},
        {"bsdtar.zip", 0},
        {"html.zip", 0},
        {"empty.zip", 0},
        {"zero.zip", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZipUtil::estimateUncompressed(zipFixture(c.package)), c.bytes) << c.package;

    for (const char* package : {"flipped-stored.zip", "flipped-deflated.zip", "truncated.zip", "stream-stored.zip"}) {
        EXPECT_THROW(ZipUtil::estimateUncompressed(zipFixture(package)), IOException) << package;
    }
    EXPECT_EQ(ioFailureMessage([] { ZipUtil::estimateUncompressed(zipFixture("nao-existe.zip")); })
                  .rfind("Não foi possível abrir o arquivo: " + pathText(zipFixture("nao-existe.zip")) + " (", 0),
              0u);
}

TEST(ZipUtilTest, TraversalEndsTheExtractionAtOnce) {
    const char* names[] = {"../evil.txt", "a/../../evil.txt", "/abs-evil/evil.txt", "C:/evil.txt", "C:\\evil.txt"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        Destination d;
        RecordingProgress progress;
        std::string failure = ioFailureMessage([&] { extract("traversal-" + std::to_string(i) + ".zip", d.dest, progress); });
        EXPECT_EQ(failure, std::string("Zip traversal: ") + names[i]);
        EXPECT_EQ(readFile(d.dest / L"first.txt"), "primeiro\n");
        EXPECT_FALSE(fs::exists(d.dest / L"after.txt"));
        EXPECT_EQ(progress.adds, std::vector<std::int64_t>{9});
        EXPECT_FALSE(fs::exists(d.temp.path() / L"evil.txt"));
        EXPECT_FALSE(fs::exists(L"C:\\evil.txt"));
        EXPECT_FALSE(fs::exists(L"C:\\abs-evil"));
    }
}

// NUL, the one device that a missing refusal could reach harmlessly.
TEST(ZipUtilTest, ADeviceNameEndsTheExtractionBeforeAnythingOfItIsWritten) {
    Destination d;
    const fs::path package = d.temp.path() / L"devices.zip";
    atualizador::testing::writeZip(package, {{"first.txt", "primeiro\n"}, {"docs/nul.txt", "x"}, {"after.txt", "depois\n"}});
    RecordingProgress progress;
    EXPECT_EQ(ioFailureMessage([&] { ZipUtil::extractWithProgress(package, d.dest, progress); }),
              "Entrada do pacote com nome reservado a dispositivo do Windows: docs/nul.txt");
    EXPECT_EQ(treeOf(d.dest), (std::map<std::string, std::string>{{"first.txt", "primeiro\n"}}));
}

TEST(ZipUtilTest, ADestinationWrittenWithSlashesTakesTheEntries) {
    Destination d;
    const fs::path slashed = d.dest.generic_wstring();
    ASSERT_EQ(slashed.native().find(L'\\'), std::wstring::npos);
    extract("nofolders.zip", slashed);
    EXPECT_EQ(readFile(d.dest / L"docs" / L"x" / L"y.txt"), "y\n");
}

TEST(ZipUtilTest, WhereEntriesLand) {
    Destination d;
    extract("dotdot-inside.zip", d.dest);
    extract("nofolders.zip", d.dest);
    extract("duplicate.zip", d.dest);
    EXPECT_EQ(treeOf(d.dest), (std::map<std::string, std::string>{{"b.txt", "b\n"},
                                                                  {"docs", "<pasta>"},
                                                                  {"docs\\x", "<pasta>"},
                                                                  {"docs\\x\\y.txt", "y\n"},
                                                                  {"dup.txt", "segundo e maior\n"}}));
}

TEST(ZipUtilTest, ExistingFilesAreRewrittenInPlaceAndOthersStay) {
    Destination d;
    writeFile(d.dest / L"hello.txt", "um conteúdo antigo bem mais longo que o novo\n");
    writeFile(d.dest / L"empty.txt", "antigo\n");
    writeFile(d.dest / L"local.txt", "só daqui\n");
    extract("stored.zip", d.dest);
    extract("deflated.zip", d.dest);
    EXPECT_EQ(readFile(d.dest / L"hello.txt"), "hello\n");
    EXPECT_EQ(fs::file_size(d.dest / L"empty.txt"), 0u);
    EXPECT_EQ(readFile(d.dest / L"local.txt"), "só daqui\n");
}

TEST(ZipUtilTest, ExtractingTwiceGivesTheSameTree) {
    Destination d;
    for (const char* package : {"deflated.zip", "infozip.zip"}) extract(package, d.dest);
    auto first = treeOf(d.dest);
    for (const char* package : {"deflated.zip", "infozip.zip"}) extract(package, d.dest);
    EXPECT_EQ(treeOf(d.dest), first);
    EXPECT_EQ(first.size(), 12u);
}

TEST(ZipUtilTest, EntryTimesAreApplied) {
    Destination d;
    std::int64_t before = nowMillis() - 5000;
    extract("infozip.zip", d.dest);
    extract("ntfs.zip", d.dest);
    EXPECT_EQ(modificationMillis(d.dest / L"tree\\um.txt"), 1622548801000);
    EXPECT_EQ(modificationMillis(d.dest / L"tree\\sub\\dois.txt"), 1609459201000);
    EXPECT_EQ(modificationMillis(d.dest / L"tree\\vazia"), 1500000001000);  // a folder
    EXPECT_EQ(modificationMillis(d.dest / L"ntfs.txt"), 1580608922123);
    EXPECT_EQ(modificationMillis(d.dest / L"nt-pasta"), 1262304000000);
    // Times at or before 1970-01-01T00:00:00Z are none: these keep the time of their writing.
    for (const wchar_t* name : {L"tree\\velho.txt", L"tree\\epoch.txt", L"ntfs-old.txt"}) {
        EXPECT_GE(modificationMillis(d.dest / name), before) << pathText(name);
    }
}

TEST(ZipUtilTest, ATimeThatCannotBeSetIsReportedAndTheExtractionGoesOn) {
    Destination d;
    ::testing::internal::CaptureStderr();
    extract("badtime.zip", d.dest);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(d.dest / L"depois.txt"), "depois\n");
    EXPECT_EQ(readFile(d.dest / L"max.txt"), "max\n");
    const std::string reason = "Data fora do intervalo aceito pelo sistema de arquivos: 1833029933770955 ms";
    EXPECT_EQ(err, "[ZipUtil] Falha ao aplicar timestamp à pasta " + pathText(d.dest / L"max") + ": " + reason + "\n" +
                       "[ZipUtil] Falha ao aplicar timestamp ao arquivo " + pathText(d.dest / L"max.txt") + ": " +
                       reason + "\n");
}

TEST(ZipUtilTest, DamagedDataFailsAndKeepsWhatWasWritten) {
    for (const char* package : {"flipped-deflated.zip", "truncated.zip"}) {
        SCOPED_TRACE(package);
        Destination d;
        EXPECT_EQ(ioFailureMessage([&] { extract(package, d.dest); }).rfind("Pacote ZIP inválido (entrada big.txt): ", 0), 0u);
        ASSERT_TRUE(fs::exists(d.dest / L"big.txt"));
        EXPECT_LT(fs::file_size(d.dest / L"big.txt"), 320000u);
        EXPECT_FALSE(fs::exists(d.dest / L"random.bin"));
    }
}

TEST(ZipUtilTest, InputWithoutEntriesWritesAndReportsNothing) {
    for (const char* package : {"html.zip", "empty.zip", "zero.zip"}) {
        Destination d;
        RecordingProgress progress;
        extract(package, d.dest, progress);
        EXPECT_TRUE(fs::is_empty(d.dest)) << package;
        EXPECT_TRUE(progress.adds.empty()) << package;
    }
}

TEST(ZipUtilTest, NamesThatAreNoPathFail) {
    Destination d;
    EXPECT_NE(ioFailureMessage([&] { extract("badname.zip", d.dest); }), "(no failure)");
    // "pasta/x:y.txt" would be the stream "y.txt" of a file "x"; nothing of that entry is created.
    EXPECT_EQ(treeOf(d.dest), (std::map<std::string, std::string>{{"ok.txt", "ok\n"}}));
    EXPECT_NE(ioFailureMessage([&] { extract("badutf8.zip", d.dest); }).find("UTF-8"), std::string::npos);
}

TEST(ZipUtilTest, WhatCannotBeWrittenFails) {
    {  // a file where a folder must be
        Destination d;
        writeFile(d.dest / L"docs", "um arquivo\n");
        EXPECT_EQ(ioFailureMessage([&] { extract("stored.zip", d.dest); }).rfind("Não foi possível criar a pasta: " + pathText(d.dest / L"docs") + " (", 0), 0u);
        EXPECT_EQ(readFile(d.dest / L"hello.txt"), "hello\n");
    }
    {  // a file that another program holds without sharing
        Destination d;
        writeFile(d.dest / L"hello.txt", "antigo\n");
        atualizador::util::ScopedFileHandle held(::CreateFileW((d.dest / L"hello.txt").c_str(), GENERIC_READ, 0,
                                                               nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(ioFailureMessage([&] { extract("stored.zip", d.dest); }).rfind("Não foi possível abrir o arquivo para escrita: " + pathText(d.dest / L"hello.txt") + " (", 0), 0u);
    }
    {  // a folder where a file must be
        Destination d;
        fs::create_directories(d.dest / L"hello.txt");
        EXPECT_NE(ioFailureMessage([&] { extract("stored.zip", d.dest); }), "(no failure)");
    }
}

TEST(ZipUtilTest, InterruptionEndsTheExtractionAtTheNextReadOrWrite) {
    Destination d;
    std::stop_source stop;
    atualizador::util::StopTokenScope scope(stop.get_token());
    RecordingProgress progress;
    progress.onAdd = [&] { stop.request_stop(); };
    try {
        extract("deflated.zip", d.dest, progress);
        FAIL() << "not interrupted";
    } catch (const IOException& e) {
        std::string message = e.what();
        EXPECT_TRUE(message == "Gravação interrompida: " + pathText(d.dest / L"big.txt") ||
                    message == "Leitura interrompida: " + pathText(zipFixture("deflated.zip")))
            << message;
        EXPECT_THROW(std::rethrow_exception(e.cause()), atualizador::exceptions::InterruptedException);
    }
    EXPECT_EQ(progress.adds, std::vector<std::int64_t>{65536});
    EXPECT_EQ(fs::file_size(d.dest / L"big.txt"), 65536u);
    EXPECT_FALSE(fs::exists(d.dest / L"empty.txt"));
}

}  // namespace
