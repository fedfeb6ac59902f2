#include "atualizador/util/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "atualizador/exceptions/ExecutionException.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/LogConfig.h"
#include "atualizador/util/RollingFileSink.h"
#include "atualizador/util/ThreadName.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace atualizador::util;
using atualizador::testing::TempDir;

namespace {

std::string render(const std::string& pattern, spdlog::level::level_enum level, const std::string& logger,
                   const std::string& message, const std::exception_ptr* failure = nullptr) {
    LogPattern formatter(pattern);
    spdlog::details::log_msg msg(logger, level, message);
    // 2026-12-19 08:45:02.007 local time.
    std::tm tm{};
    tm.tm_year = 126, tm.tm_mon = 11, tm.tm_mday = 19, tm.tm_hour = 8, tm.tm_min = 45, tm.tm_sec = 2, tm.tm_isdst = -1;
    msg.time = std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(7);
    setAttachedFailure(failure);
    spdlog::memory_buf_t out;
    formatter.format(msg, out);
    setAttachedFailure(nullptr);
    return std::string(out.data(), out.size());
}

TEST(LogPatternTest, TheConfiguredPatterns) {
    LogConfig config = LogConfig::builtIn();
    setCurrentThreadName("atualizacao");
    EXPECT_EQ(render(config.consolePattern, spdlog::level::info, "atualizador.core.UpdateService", "Etapa 1"),
              "[08:45:02] [atualizacao] INFO  atualizador.core.UpdateService - Etapa 1\r\n");
    EXPECT_EQ(render(config.filePattern, spdlog::level::warn, "atualizador.core.UpdateService", "x"),
              "2026-12-19 08:45:02,007 WARN  [atualizacao] a.c.UpdateService - x \r\n");
    EXPECT_EQ(render(config.filePattern, spdlog::level::err, "atualizador.Principal", "y"),
              "2026-12-19 08:45:02,007 ERROR [atualizacao] a.Principal - y \r\n");
}

TEST(LogPatternTest, AnAttachedFailureFollowsWithItsCauses) {
    std::exception_ptr failure = std::make_exception_ptr(atualizador::exceptions::ExecutionException(
        std::make_exception_ptr(atualizador::exceptions::IOException("Erro HTTP 500"))));
    LogConfig config = LogConfig::builtIn();
    setCurrentThreadName("t");
    EXPECT_EQ(render(config.filePattern, spdlog::level::err, "atualizador.views.Atualizador", "Falhou", &failure),
              "2026-12-19 08:45:02,007 ERROR [t] a.v.Atualizador - Falhou \r\n"
              "atualizador.exceptions.ExecutionException: atualizador.exceptions.IOException: Erro HTTP 500\r\n"
              "Caused by: atualizador.exceptions.IOException: Erro HTTP 500\r\n");
    // The console pattern has no failure field: the failure comes after the line.
    EXPECT_EQ(render(config.consolePattern, spdlog::level::err, "a.B", "Falhou", &failure),
              "[08:45:02] [t] ERROR a.B - Falhou\r\n"
              "atualizador.exceptions.ExecutionException: atualizador.exceptions.IOException: Erro HTTP 500\r\n"
              "Caused by: atualizador.exceptions.IOException: Erro HTTP 500\r\n");
}

TEST(LogConfigTest, SizesAndAges) {
    LogConfig config = LogConfig::builtIn();
    EXPECT_EQ(config.fileName, "logs/app.log");
    EXPECT_EQ(config.rolledName, "logs/app-%d{yyyy-MM-dd}-%i.log");
    EXPECT_EQ(config.maxFileBytes, 10u * 1024 * 1024);
    EXPECT_EQ(config.cleanupAge, std::chrono::hours(30 * 24));
    EXPECT_EQ(parseByteSize("250 KB"), 250u * 1024);
    EXPECT_EQ(parseByteSize("MB"), std::nullopt);
    EXPECT_EQ(parseAge("12h"), std::chrono::hours(12));
}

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

TEST(LoggerTest, RootLevelAppliesToEveryLogger) {
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    sink->set_formatter(std::make_unique<LogPattern>("%-5level %c - %m%n"));
    Log::addSink(sink);
    Logger& a = Logger::get("atualizador.test.A");
    a.debug("hidden {}", 1);
    Log::setRootLevel(LogLevel::Debug);
    Logger& b = Logger::get("atualizador.test.B");
    a.debug("shown {}", 2);
    b.debug("shown {}", 3);
    Log::setRootLevel(LogLevel::Info);
    b.debug("hidden {}", 4);
    b.error(std::make_exception_ptr(atualizador::exceptions::IOException("disco cheio")), "falhou {}", "x");
    Log::removeSink(sink);
    EXPECT_EQ(captured.str(),
              "DEBUG atualizador.test.A - shown 2\r\n"
              "DEBUG atualizador.test.B - shown 3\r\n"
              "ERROR atualizador.test.B - falhou x\r\n"
              "atualizador.exceptions.IOException: disco cheio\r\n");
}

}  // namespace
