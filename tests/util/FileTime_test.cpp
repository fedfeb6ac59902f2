#include "atualizador/util/FileTime.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/WinHandles.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;
using atualizador::exceptions::IOException;
using atualizador::testing::modificationMillis;
using atualizador::testing::TempDir;
using atualizador::testing::writeFile;
using atualizador::util::fileTimeOf;
using atualizador::util::Instant;
using atualizador::util::instantOfFileTime;

namespace {

constexpr std::uint64_t kEpochTicks = 116444736000000000;  // 1970-01-01 in FILETIME ticks
constexpr std::uint64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();

TEST(FileTimeTest, TicksAndInstants) {
    struct Case {
        std::uint64_t ticks;
        Instant instant;
    } cases[] = {
        {0, *Instant::ofUtc(1601, 1, 1, 0, 0, 0)},
        {kEpochTicks, Instant{0, 0}},
        {kEpochTicks - 1, Instant{-1, 999999900}},
        {kEpochTicks + 15800000000000123, Instant{1580000000, 12300}},
        {kMaxTicks, Instant{922337203685 - 11644473600, 477580700}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instantOfFileTime(c.ticks), c.instant) << c.ticks;
        EXPECT_EQ(fileTimeOf(c.instant), c.ticks) << c.ticks;
    }
    // What SetFileTime cannot take: before 1601, past 2^63 - 1 ticks.
    EXPECT_EQ(fileTimeOf(Instant{-11644473601, 999999999}), std::nullopt);
    EXPECT_EQ(fileTimeOf(Instant{922337203685 - 11644473600, 477580800}), std::nullopt);
    EXPECT_EQ(fileTimeOf(Instant{std::numeric_limits<std::int64_t>::max(), 0}), std::nullopt);
    // Below a tick rounds down.
    EXPECT_EQ(fileTimeOf(Instant{0, 199}), kEpochTicks + 1);
    // The whole unsigned field (ZIP's NTFS times) reads, far in the future.
    EXPECT_EQ(instantOfFileTime(std::numeric_limits<std::uint64_t>::max()).toEpochMilli(), 1833029933770955);
}

TEST(FileTimeTest, SetsFilesAndFoldersEvenWhenHeldOpen) {
    TempDir temp;
    const fs::path file = temp.path() / L"arquivo.txt";
    const fs::path folder = temp.path() / L"pasta";
    writeFile(file, "x");
    fs::create_directories(folder);
    // Another program holding the file without sharing anything.
    atualizador::util::ScopedFileHandle held(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                           OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    Instant time = *Instant::ofUtc(2024, 5, 1, 10, 0, 0, 123456700);
    for (const fs::path& path : {file, folder}) {
        atualizador::util::setLastModified(path, time);
        EXPECT_EQ(modificationMillis(path), time.toEpochMilli());
    }
    held.reset();
    EXPECT_EQ(atualizador::util::readBasicAttributes(file).lastModified, time);
}

TEST(FileTimeTest, FailuresSayWhy) {
    TempDir temp;
    const fs::path missing = temp.path() / L"falta.txt";
    std::error_code error;
    atualizador::util::setLastModified(missing, Instant{0, 0}, error);
    EXPECT_EQ(error, std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
    try {
        atualizador::util::setLastModified(missing, Instant{0, 0});
        FAIL() << "no failure";
    } catch (const IOException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível definir a data de modificação: " +
                                                  atualizador::util::pathText(missing) + " (",
                                              0),
                  0u)
            << e.what();
    }
    // Out of range is told before the file is looked for.
    const Instant tooLate{std::numeric_limits<std::int64_t>::max() / 1000, 0};
    atualizador::util::setLastModified(missing, tooLate, error);
    EXPECT_EQ(error, std::make_error_code(std::errc::value_too_large));
    try {
        atualizador::util::setLastModified(missing, tooLate);
        FAIL() << "no failure";
    } catch (const IOException& e) {
        EXPECT_EQ(std::string(e.what()), "Data fora do intervalo aceito pelo sistema de arquivos: " +
                                             atualizador::util::toIsoString(tooLate));
    }
}

}  // namespace
