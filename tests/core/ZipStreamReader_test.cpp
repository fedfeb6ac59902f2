#include "atualizador/core/ZipStreamReader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "atualizador/core/FileByteSource.h"
#include "atualizador/exceptions/IOException.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

using atualizador::core::ByteSource;
using atualizador::core::FileByteSource;
using atualizador::core::MemoryByteSource;
using atualizador::core::ZipEntry;
using atualizador::core::ZipStreamReader;
using atualizador::exceptions::IOException;
using atualizador::testing::readFile;
using atualizador::testing::zipFixture;
using atualizador::testing::zipFixtureContent;

namespace {

// Hands the bytes out `chunk` at a time, so that headers, data and descriptors straddle reads.
class ChunkedSource : public ByteSource {
public:
    ChunkedSource(const std::string& bytes, std::size_t chunk)
        : inner_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), chunk_(chunk) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override { return inner_.read(buffer, std::min(size, chunk_)); }

private:
    MemoryByteSource inner_;
    std::size_t chunk_;
};

struct ReadEntry {
    ZipEntry entry;
    std::string data;
};

std::vector<ReadEntry> readAll(ByteSource& source, std::size_t readSize = 65536) {
    ZipStreamReader reader(source);
    std::vector<ReadEntry> out;
    std::vector<std::uint8_t> buffer(readSize);
    while (const ZipEntry* entry = reader.nextEntry()) {
        ReadEntry e{*entry, {}};
        while (std::size_t n = reader.read(buffer.data(), buffer.size())) e.data.append(reinterpret_cast<char*>(buffer.data()), n);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ReadEntry> readPackage(const std::string& package) {
    FileByteSource file(zipFixture(package));
    return readAll(file);
}

const ReadEntry& find(const std::vector<ReadEntry>& entries, const std::string& name) {
    for (const ReadEntry& e : entries) {
        if (e.entry.name == name) return e;
    }
    throw std::runtime_error("no entry " + name);
}

// Entry name -> declared size (-1: the data descriptor gives it).
const std::map<std::string, std::map<std::string, std::int64_t>> kPackages = {
    {"stored.zip", {{"hello.txt", 6}, {"docs/", 0}, {"docs/notes.txt", 60}}},
    {"deflated.zip", {{"big.txt", 320000}, {"empty.txt", 0}, {"a\xC3\xA7\xC3\xA3o/ol\xC3\xA1.txt", 5}, {"random.bin", 70000}}},
    {"zip64.zip", {{"a.txt", 600}, {"b.bin", 100000}}},
    {"stream.zip", {{"s1.txt", -1}, {"dir/", 0}, {"dir/s2.bin", -1}}},
    {"nosig-descriptor.zip", {{"s1.txt", -1}, {"dir/", 0}, {"dir/s2.bin", -1}}},
    {"infozip.zip",
     {{"tree/", 0}, {"tree/um.txt", 3}, {"tree/sub/", 0}, {"tree/sub/dois.txt", 5000}, {"tree/velho.txt", 14},
      {"tree/epoch.txt", 6}, {"tree/vazia/", 0}}},
    {"infozip-stream.zip",
     {{"tree/", 0}, {"tree/um.txt", -1}, {"tree/sub/", 0}, {"tree/sub/dois.txt", -1}, {"tree/velho.txt", -1},
      {"tree/epoch.txt", -1}, {"tree/vazia/", 0}}},
    {"infozip-stdin.zip", {{"-", -1}}},
    {"bsdtar.zip", {{"livro.txt", -1}, {"pasta/", 0}, {"pasta/dado.bin", -1}}},
};

TEST(ZipStreamReaderTest, ReadsThePackagesOfRealTools) {
    for (const auto& [package, expected] : kPackages) {
        SCOPED_TRACE(package);
        std::vector<ReadEntry> entries = readPackage(package);
        ASSERT_EQ(entries.size(), expected.size());
        std::string stem = package.substr(0, package.size() - 4);
        for (const ReadEntry& e : entries) {
            SCOPED_TRACE(e.entry.name);
            ASSERT_TRUE(expected.count(e.entry.name));
            EXPECT_EQ(e.entry.declaredSize, expected.at(e.entry.name));
            EXPECT_EQ(e.entry.directory, e.entry.name.back() == '/');
            if (e.entry.directory) {
                EXPECT_EQ(e.data, "");
            } else {
                EXPECT_EQ(e.data, zipFixtureContent(stem, e.entry.name));
            }
        }
    }
}

TEST(ZipStreamReaderTest, ReadsAlikeHoweverTheInputIsSplit) {
    for (const char* package : {"deflated.zip", "stream.zip", "nosig-descriptor.zip", "infozip-stdin.zip", "bsdtar.zip"}) {
        std::string bytes = readFile(zipFixture(package));
        std::vector<ReadEntry> whole = readPackage(package);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{29}, std::size_t{8191}}) {
            for (std::size_t readSize : {std::size_t{1}, std::size_t{4097}}) {
                SCOPED_TRACE(std::string(package) + " chunk " + std::to_string(chunk) + " read " + std::to_string(readSize));
                ChunkedSource source(bytes, chunk);
                std::vector<ReadEntry> split = readAll(source, readSize);
                ASSERT_EQ(split.size(), whole.size());
                for (std::size_t i = 0; i < split.size(); ++i) {
                    EXPECT_EQ(split[i].entry.name, whole[i].entry.name);
                    EXPECT_EQ(split[i].data, whole[i].data);
                }
            }
        }
    }
}

TEST(ZipStreamReaderTest, EntryTimes) {
    struct Case {
        const char* package;
        const char* entry;
        std::int64_t millis;
    } cases[] = {
        // DOS fields 2024-01-15 10:30:00 read in the test's zone (TZ=America/Sao_Paulo, UTC-3 then).
        {"stored.zip", "hello.txt", 1705325400000},
        // Info-ZIP's extended timestamp: whole seconds, UTC.
        {"infozip.zip", "tree/um.txt", 1622548801000},
        {"infozip.zip", "tree/vazia/", 1500000001000},
        {"infozip.zip", "tree/velho.txt", -86400000},
        {"infozip.zip", "tree/epoch.txt", 0},
        // NTFS wins over an extended timestamp in the same header, to the millisecond.
        {"ntfs.zip", "ntfs.txt", 1580608922123},
        {"ntfs.zip", "ut.txt", 1500000000000},
        {"ntfs.zip", "ntfs-old.txt", -5000},
        {"ntfs.zip", "nt-pasta/", 1262304000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(readPackage(c.package), c.entry).entry.timeMillis, c.millis) << c.package << " " << c.entry;
    }
}

TEST(ZipStreamReaderTest, DamagedOrUnsupportedEntriesFail) {
    struct Case {
        const char* package;
        const char* message;
    } cases[] = {
        {"flipped-stored.zip", "Pacote ZIP inválido (entrada hello.txt): CRC-32 inválido (esperado 0x"},
        {"flipped-deflated.zip", "Pacote ZIP inválido (entrada big.txt): "},
        {"truncated.zip", "Pacote ZIP inválido (entrada big.txt): fim inesperado dos dados compactados"},
        {"stream-stored.zip", "Pacote ZIP inválido (entrada x.txt): entrada sem compressão cujo tamanho só o descritor de dados informa"},
        {"descriptor-mismatch.zip", "Pacote ZIP inválido (entrada s1.txt): descritor de dados ausente ou com tamanhos diferentes"},
        {"bzip2.zip", "Pacote ZIP inválido (entrada b.txt): método de compressão não suportado: 12"},
        {"encrypted.zip", "Pacote ZIP inválido (entrada tree/um.txt): entrada criptografada não é suportada"},
        {"badutf8.zip", "Pacote ZIP inválido: nome de entrada que não é UTF-8 válido"},
        {"overrun.zip", "Pacote ZIP inválido (entrada x.txt): tamanho inválido (esperado 38, obtido mais)"},
        {"short-csize.zip", "Pacote ZIP inválido (entrada x.txt): tamanho compactado inválido (os dados continuam além de "},
        {"long-csize.zip", "Pacote ZIP inválido (entrada x.txt): tamanho compactado inválido (esperado "},
    };
    for (const Case& c : cases) {
        try {
            readPackage(c.package);
            ADD_FAILURE() << c.package << " read without failure";
        } catch (const IOException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.package << ": " << e.what();
        }
    }
}

TEST(ZipStreamReaderTest, AnEntryLeftUnreadIsStillChecked) {
    FileByteSource file(zipFixture("flipped-stored.zip"));
    ZipStreamReader reader(file);
    ASSERT_NE(reader.nextEntry(), nullptr);
    EXPECT_THROW(reader.nextEntry(), IOException);
}

TEST(ZipStreamReaderTest, InputWithoutLocalHeadersHasNoEntries) {
    for (const char* package : {"html.zip", "empty.zip", "zero.zip"}) {
        EXPECT_TRUE(readPackage(package).empty()) << package;
    }
}

TEST(ZipStreamReaderTest, AHeaderCutShortFails) {
    std::string bytes = readFile(zipFixture("stored.zip")).substr(0, 20);
    ChunkedSource source(bytes, 8192);
    EXPECT_THROW(readAll(source), IOException);
}

}  // namespace
