#include "atualizador/util/ErpProp.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "atualizador/util/Paths.h"
#include "atualizador/util/PropertiesReader.h"
#include "atualizador/util/WinHandles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using atualizador::testing::LogCapture;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::writeFile;
using atualizador::util::ErpProp;
using atualizador::util::LocalReading;
using atualizador::util::pathText;

namespace {

// Saturday, 19 December 2026, 08:45:02 in a zone that calls itself BRT.
LocalReading fixedClock() {
    LocalReading reading;
    reading.local.tm_year = 126, reading.local.tm_mon = 11, reading.local.tm_mday = 19;
    reading.local.tm_hour = 8, reading.local.tm_min = 45, reading.local.tm_sec = 2, reading.local.tm_wday = 6;
    reading.zone = "BRT";
    return reading;
}

const char* const kErpFile =
    "#Configuracao local\r\n"
    "host.name=servidor01\n"
    "host.port=5432\r"
    "host.user=erp\r\n"
    "host.database=loja\n"
    "zelmari.usuario=caixa01\n"
    "zelmari.empresa=Padaria S\\u00e3o Jo\\u00e3o\n"
    "zelmari.updated=false\n"
    "ui.tema=escuro\n"
    "Backup.dir=D:\\\\copias\n"
    "atalho.F2 = abrir pedido\n";

const char* const kErpFileUpdated =
    "#19/12/2026 08:45:02\n"
    "host.name=servidor01\n"
    "host.port=5432\n"
    "host.database=loja\n"
    "host.user=erp\n"
    "zelmari.updated=true\n"
    "zelmari.usuario=caixa01\n"
    "zelmari.empresa=Padaria S\\u00E3o Jo\\u00E3o\n"
    "\n"
    "atalho.F2=abrir pedido\n"
    "Backup.dir=D\\:\\\\copias\n"
    "ui.tema=escuro\n";

struct ErpPropTest : ::testing::Test {
    TempDir dir;
    fs::path file = dir.path() / L"zelmari.properties";
    fs::path temporary = dir.path() / L"zelmari.properties.tmp";
    LogCapture log;

    std::string path() const { return pathText(file); }
};

TEST_F(ErpPropTest, TheErpsFileAfterASuccessfulUpdate) {
    writeFile(file, kErpFile);
    ErpProp store(dir.path(), fixedClock);
    EXPECT_EQ(readFile(file), kErpFile);  // read, not written, at start-up
    store.setBool(u"zelmari.updated", true);
    EXPECT_EQ(readFile(file), kErpFileUpdated);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(log.lines("ERROR").empty());
}

TEST_F(ErpPropTest, CreatedWhenMissingInFoldersThatAreMadeToo) {
    fs::path base = dir.path() / L"nova" / L"instala\u00e7\u00e3o" / L".." / L"ERP";
    fs::path created = dir.path() / L"nova" / L"ERP" / L"zelmari.properties";
    ErpProp store(base, fixedClock);
    EXPECT_EQ(store.path(), created);
    EXPECT_EQ(readFile(created), "#Zelmari Atualizador\r\n#Sat Dec 19 08:45:02 BRT 2026\r\nzelmari.updated=false\r\n");
    EXPECT_FALSE(fs::exists(created.native() + L".tmp"));
    store.setBool(u"zelmari.updated", true);
    EXPECT_EQ(readFile(created), "#19/12/2026 08:45:02\nzelmari.updated=true\n");
}

TEST_F(ErpPropTest, TheSystemClockWritesBothDateLines) {
    ErpProp store(dir.path());
    std::regex creation(
        "#Zelmari Atualizador\r\n#(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d "
        "GMT([+-]\\d\\d:\\d\\d)? \\d{4}\r\nzelmari.updated=false\r\n");
    EXPECT_TRUE(std::regex_match(readFile(file), creation)) << readFile(file);
    store.setBool(u"zelmari.updated", false);
    std::regex ordered("#\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\nzelmari.updated=false\n");
    EXPECT_TRUE(std::regex_match(readFile(file), ordered)) << readFile(file);
}

TEST_F(ErpPropTest, TheTwoGroupsOfTheOrderedForm) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        // Only listed keys: no empty line.
        {"zelmari.dev=1\nhost.port=1\nhost.name=x\n",
         "#19/12/2026 08:45:02\nhost.name=x\nhost.port=1\nzelmari.updated=true\nzelmari.dev=1\n"},
        // A key listed only when case is ignored goes to the second group; twins by case are both kept.
        {"Host.Name=a\nchave=1\nChave=2\nvazia=\n",
         "#19/12/2026 08:45:02\nzelmari.updated=true\n\nChave=2\nchave=1\nHost.Name=a\nvazia=\n"},
        // A byte-order mark makes the first key an unlisted one.
        {"\xEF\xBB\xBFhost.name=x\n", "#19/12/2026 08:45:02\nzelmari.updated=true\n\n\\u00EF\\u00BB\\u00BFhost.name=x\n"},
        {"\\ a\\ b=\\ c d \n#x\n", "#19/12/2026 08:45:02\nzelmari.updated=true\n\n\\ a\\ b=\\ c d \n"},
    };
    for (const Case& c : cases) {
        writeFile(file, c.before);
        ErpProp store(dir.path(), fixedClock);
        store.setBool(u"zelmari.updated", true);
        EXPECT_EQ(readFile(file), c.after) << c.before;
    }
}

TEST_F(ErpPropTest, AFailedRenameLeavesTheOldFile) {
    writeFile(file, kErpFile);
    ErpProp store(dir.path(), fixedClock);
    {
        // As the ERP would hold it: open without any sharing.
        atualizador::util::ScopedFileHandle held(
            ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        store.setBool(u"zelmari.updated", true);
    }
    EXPECT_EQ(readFile(file), kErpFile);
    EXPECT_EQ(readFile(temporary), kErpFileUpdated);  // complete, left beside it
    auto errors = log.lines("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    std::string prefix = "ERROR Erro ao salvar propriedades em " + path() + ": N\u00e3o foi poss\u00edvel substituir ";
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    EXPECT_EQ(log.failureOf(errors[0]).rfind("atualizador.exceptions.IOException: ", 0), 0u);

    // The next write replaces the file.
    store.setBool(u"zelmari.updated", true);
    EXPECT_EQ(readFile(file), kErpFileUpdated);
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(ErpPropTest, AStaleTemporaryFileIsEmptiedAndRewritten) {
    writeFile(file, "host.name=x\n");
    writeFile(temporary, std::string(100000, 'z') + "\nhost.name=lixo\n");
    ErpProp store(dir.path(), fixedClock);
    store.setBool(u"zelmari.updated", true);
    EXPECT_EQ(readFile(file), "#19/12/2026 08:45:02\nhost.name=x\nzelmari.updated=true\n");
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(ErpPropTest, ACreationThatFailsLeavesTheStoreUsable) {
    fs::create_directory(temporary);  // the temporary file cannot be made
    ErpProp store(dir.path(), fixedClock);
    auto errors = log.lines("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR Falha ao iniciar propriedades em " + path() + ": ", 0), 0u) << errors[0];
    EXPECT_FALSE(fs::exists(file));
    fs::remove(temporary);
    store.setBool(u"zelmari.updated", true);
    EXPECT_EQ(readFile(file), "#19/12/2026 08:45:02\nzelmari.updated=true\n");
}

// A file that init did not read whole is never rewritten from the partial copy: the entries that were
// not read (server, database, user) would be lost. (Wine does not make ReadFile honour byte-range
// locks, so a read that fails halfway cannot be staged here; a failed open stands for it.)
TEST_F(ErpPropTest, AFileNotReadWholeIsNeverRewritten) {
    struct Case {
        const char* content;
        bool heldUnshared;  // by the test while the store starts
        const char* reason;
    } cases[] = {
        // A folder written with single backslashes: "\u" then "sr\l".
        {"host.name=servidor01\nlib.dir=C:\\usr\\lib\nhost.database=loja\nzelmari.updated=false\n", false,
         "Escape \\u malformado na linha 2"},
        {kErpFile, true, "N\u00e3o foi poss\u00edvel abrir "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        LogCapture caseLog;
        writeFile(file, c.content);
        std::optional<ErpProp> store;
        {
            atualizador::util::ScopedFileHandle held;
            if (c.heldUnshared) {
                held.reset(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
                ASSERT_TRUE(held);
            }
            store.emplace(dir.path(), fixedClock);
        }
        auto errors = caseLog.lines("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("ERROR Falha ao iniciar propriedades em " + path() + ": " + c.reason, 0), 0u)
            << errors[0];
        EXPECT_FALSE(caseLog.failureOf(errors[0]).empty());

        store->setBool(u"zelmari.updated", true);
        EXPECT_EQ(readFile(file), c.content);
        EXPECT_FALSE(fs::exists(temporary));
        errors = caseLog.lines("ERROR");
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[1], "ERROR Propriedades n\u00e3o gravadas em " + path() +
                                 ": o arquivo n\u00e3o foi lido por completo ao iniciar, e regrav\u00e1-lo perderia as "
                                 "entradas que n\u00e3o foram lidas");
        EXPECT_EQ(caseLog.failureOf(errors[1]), caseLog.failureOf(errors[0]));
    }
}

// Random keys and values over all 16-bit units: the ordered form reads back to the entries set, and
// a store that reads it writes the same bytes again.
TEST_F(ErpPropTest, TheOrderedFormReadsBackToTheSameEntries) {
    std::mt19937 random(1912);
    std::uniform_int_distribution<int> length(0, 10), unit(0, 0xFFFF), special(0, 2);
    const std::u16string specials = u" \\=:#!\t\r\n\fu";
    auto text = [&] {
        std::u16string out;
        for (int n = length(random); n > 0; --n) {
            out += special(random) == 0 ? specials[static_cast<size_t>(unit(random)) % specials.size()]
                                        : static_cast<char16_t>(unit(random));
        }
        return out;
    };
    for (int round = 0; round < 20; ++round) {
        fs::remove(file);
        ErpProp store(dir.path(), fixedClock);
        atualizador::util::properties::PropertyMap expected = {{u"zelmari.updated", u"false"}};
        for (int n = 0; n < 12; ++n) {
            std::u16string key = n % 4 == 0 ? ErpProp::defaultPriority()[static_cast<size_t>(n / 4)] : text();
            std::u16string value = text();
            store.set(key, value);
            expected[key] = value;
        }
        std::string written = readFile(file);
        auto back = atualizador::util::properties::read(written);
        ASSERT_FALSE(back.formatError);
        ASSERT_EQ(back.entries, expected) << written;

        ErpProp again(dir.path(), fixedClock);
        again.set(u"zelmari.updated", expected[u"zelmari.updated"]);
        ASSERT_EQ(readFile(file), written);
    }
    EXPECT_TRUE(log.lines("ERROR").empty());
}

}  // namespace
