#include "atualizador/util/LogPattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "atualizador/exceptions/ExecutionException.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/LogConfig.h"
#include "atualizador/util/ThreadName.h"

using namespace atualizador::util;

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

}  // namespace
