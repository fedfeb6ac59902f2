#include "atualizador/util/RollingFileSink.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "atualizador/util/LogPattern.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace atualizador::util;
using atualizador::testing::TempDir;

namespace {

struct RollingFixture {
    TempDir dir{"atualizador-log"};
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    std::shared_ptr<RollingFileSink> sink;
    std::unique_ptr<spdlog::logger> logger;

    explicit RollingFixture(std::uint64_t maxBytes) {
        RollingPolicy policy{dir.path() / "logs" / "app.log",
                             (dir.path() / "logs").string() + "/app-%d{yyyy-MM-dd}-%i.log", maxBytes, "*.log",
                             std::chrono::hours(30 * 24)};
        sink = std::make_shared<RollingFileSink>(policy, [this] { return now; });
        sink->set_formatter(std::make_unique<LogPattern>("%m%n"));
        logger = std::make_unique<spdlog::logger>("t", sink);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir.path() / "logs")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(RollingFileSinkTest, RollsAtTheSizeLimitAndAtANewDay) {
    RollingFixture f(100);
    std::string day1 = RollingFileSink::rolledName("%d{yyyy-MM-dd}", f.now, 0);
    for (int i = 0; i < 5; ++i) f.logger->info(std::string(40, 'a' + i));  // 42 bytes a line
    f.logger->flush();
    EXPECT_EQ(f.files(), (std::vector<std::string>{"app-" + day1 + "-1.log", "app-" + day1 + "-2.log", "app.log"}));
    EXPECT_EQ(atualizador::testing::readFile(f.dir.path() / "logs" / ("app-" + day1 + "-1.log")),
              std::string(40, 'a') + "\r\n" + std::string(40, 'b') + "\r\n");

    f.now += std::chrono::hours(24);
    f.logger->info("next day");
    f.logger->flush();
    EXPECT_EQ(f.files().size(), 4u);
    EXPECT_EQ(f.files()[2], "app-" + day1 + "-3.log");
    EXPECT_EQ(atualizador::testing::readFile(f.dir.path() / "logs" / "app.log"), "next day\r\n");
}

TEST(RollingFileSinkTest, EachRolloverDeletesLogFilesOlderThanThirtyDays) {
    RollingFixture f(10);
    fs::path logs = f.dir.path() / "logs";
    auto age = [&](const std::string& name, std::chrono::hours hours) {
        atualizador::testing::writeFile(logs / name, "x");
        fs::last_write_time(logs / name, fs::file_time_type::clock::now() - hours);
    };
    age("app-old.log", std::chrono::hours(31 * 24));
    age("app-recent.log", std::chrono::hours(29 * 24));
    age("notes.txt", std::chrono::hours(90 * 24));
    f.logger->info("first line");
    EXPECT_TRUE(fs::exists(logs / "app-old.log"));  // no rollover yet
    f.logger->info("second line");                  // past 10 bytes: rolls over and cleans up
    EXPECT_FALSE(fs::exists(logs / "app-old.log"));
    EXPECT_TRUE(fs::exists(logs / "app-recent.log"));
    EXPECT_TRUE(fs::exists(logs / "notes.txt"));
}

}  // namespace
