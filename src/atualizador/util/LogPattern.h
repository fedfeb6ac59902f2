#pragma once

#include <spdlog/formatter.h>

#include <memory>
#include <string>
#include <vector>

namespace atualizador::util {

// Formats log lines from a layout pattern in the notation of the logging configuration resource:
//   %d or %d{yyyy-MM-dd HH:mm:ss,SSS}   the local date and time
//   %t, %thread                         the thread's name
//   %level, %p                          the level name (FATAL, ERROR, WARN, INFO, DEBUG, TRACE)
//   %logger, %c                         the logger's name; {1.} cuts every package part to its first letter
//   %msg, %m                            the message
//   %xEx, %ex                           the attached failure and its causes, on the following lines
//   %n                                  a line end; %% a percent sign
// A width may follow the %: %-5level pads on the right to 5 characters, %5level on the left.
// A pattern without a failure token still shows an attached failure, after the line.
class LogPattern final : public spdlog::formatter {
public:
    explicit LogPattern(const std::string& pattern);
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

    enum class Kind { Literal, Date, Thread, Level, Logger, Message, Failure, LineEnd };
    struct Token {
        Kind kind;
        std::string text;  // the literal, the date pattern, or the logger abbreviation
        int width = 0;     // < 0: pad on the right
    };

private:
    std::string pattern_;
    std::vector<Token> tokens_;
    bool showsFailure_ = false;
};

// The level's name as the log shows it.
const char* levelName(spdlog::level::level_enum level);

// "atualizador.core.UpdateService" with {1.} gives "a.c.UpdateService".
std::string abbreviateLoggerName(const std::string& name, const std::string& spec);

// The failure being logged on this thread, if any (set by Logger while it logs).
const std::exception_ptr* attachedFailure();
void setAttachedFailure(const std::exception_ptr* failure);

}  // namespace atualizador::util
