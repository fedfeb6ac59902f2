#include "atualizador/util/FileWriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/WinHandles.h"
#include "support/Failures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using atualizador::exceptions::IOException;
using atualizador::testing::ioFailureMessage;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::writeFile;
using atualizador::util::FileWriter;
using atualizador::util::Instant;
using atualizador::util::pathText;

namespace {

TEST(FileWriterTest, WritesLandWholeAndInOrder) {
    struct Case {
        std::size_t bufferSize;
        std::vector<std::size_t> writes;
    } cases[] = {
        {0, {1, 5, 0, 70000}},
        {8, {3, 3, 3}},       // the third does not fit: the first two go out before it
        {8, {7, 8, 1, 20}},   // a write of the buffer's size or more goes straight after the buffered bytes
        {8, {8}},
        {8192, {100, 65536, 100}},
    };
    TempDir temp;
    for (const Case& c : cases) {
        const fs::path file = temp.path() / L"saida.bin";
        std::string expected;
        {
            FileWriter writer(file, c.bufferSize);
            char next = 'a';
            for (std::size_t size : c.writes) {
                std::string part(size, next++);
                writer.write(part.data(), part.size());
                expected += part;
            }
            writer.close();
        }
        EXPECT_EQ(readFile(file), expected) << c.bufferSize << " / " << c.writes.size();
    }
}

TEST(FileWriterTest, AnExistingFileIsEmptiedInPlace) {
    TempDir temp;
    const fs::path file = temp.path() / L"oculto.txt";
    writeFile(file, "um conteúdo antigo e mais longo\n");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));  // CREATE_ALWAYS refuses this one
    auto identity = [&] {
        atualizador::util::ScopedFileHandle handle(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                                 OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        EXPECT_TRUE(handle && ::GetFileInformationByHandle(handle.get(), &info));
        return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    };
    const std::uint64_t before = identity();
    FileWriter writer(file, 8);
    writer.write("novo\n", 5);
    writer.close();
    EXPECT_EQ(readFile(file), "novo\n");
    EXPECT_EQ(identity(), before);
    EXPECT_TRUE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileWriterTest, TheTimeSetThroughTheHandleStays) {
    TempDir temp;
    const fs::path file = temp.path() / L"datado.txt";
    const Instant time = *Instant::ofUtc(2021, 6, 1, 12, 0, 1, 500000000);
    FileWriter writer(file, 8);
    writer.write("abc", 3);
    writer.flush();
    writer.setLastModified(time);
    writer.close();
    writer.close();  // once closed, nothing more
    EXPECT_EQ(atualizador::util::readBasicAttributes(file).lastModified, time);
    EXPECT_EQ(ioFailureMessage([&] { writer.write("x", 1); }), "Arquivo já fechado: " + pathText(file));
}

TEST(FileWriterTest, FailuresNameTheFileAndTheStep) {
    TempDir temp;
    const fs::path folder = temp.path() / L"pasta";
    fs::create_directories(folder);
    EXPECT_EQ(ioFailureMessage([&] { FileWriter writer(folder); }).rfind("Não foi possível abrir o arquivo para escrita: " +
                                                                       pathText(folder) + " (",
                                                                   0),
              0u);
    // A file that another program maps into memory cannot be cut short; each caller words that its own way.
    const fs::path mapped = temp.path() / L"mapeado.bin";
    writeFile(mapped, std::string(4096, 'm'));
    atualizador::util::ScopedFileHandle file(::CreateFileW(mapped.c_str(), GENERIC_READ,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                           0, nullptr));
    atualizador::util::ScopedHandle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    ASSERT_TRUE(mapping);
    const void* view = ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ioFailureMessage([&] { FileWriter writer(mapped); }).rfind("Não foi possível esvaziar o arquivo: " +
                                                                      pathText(mapped) + " (",
                                                                  0),
              0u);
    EXPECT_EQ(ioFailureMessage([&] { FileWriter writer(mapped, 0, "Não foi possível truncar o arquivo"); })
                  .rfind("Não foi possível truncar o arquivo: " + pathText(mapped) + " (", 0),
              0u);
    ::UnmapViewOfFile(view);
}

}  // namespace
