#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include <exception>
#include <memory>
#include <string>

#include "atualizador/util/LogPattern.h"

namespace atualizador::util {

// The level names that --log accepts.
enum class LogLevel { Off, Fatal, Error, Warn, Info, Debug, Trace, All };
spdlog::level::level_enum toSpdlog(LogLevel level);

// One logger per class that logs, named after the class ("atualizador.core.UpdateService").
// Messages take "{}" placeholders. The overloads with a failure log it with its chain of causes.
class Logger {
public:
    static Logger& get(const std::string& name);

    template <typename... Args> void debug(fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::debug, nullptr, f, std::forward<Args>(a)...); }
    template <typename... Args> void info(fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::info, nullptr, f, std::forward<Args>(a)...); }
    template <typename... Args> void warn(fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::warn, nullptr, f, std::forward<Args>(a)...); }
    template <typename... Args> void error(fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::err, nullptr, f, std::forward<Args>(a)...); }
    template <typename... Args> void warn(const std::exception_ptr& failure, fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::warn, &failure, f, std::forward<Args>(a)...); }
    template <typename... Args> void error(const std::exception_ptr& failure, fmt::format_string<Args...> f, Args&&... a) { log(spdlog::level::err, &failure, f, std::forward<Args>(a)...); }

    bool isEnabled(spdlog::level::level_enum level) const { return impl_->should_log(level); }
    const std::string& name() const { return impl_->name(); }
    void setLevel(spdlog::level::level_enum level) { impl_->set_level(level); }

    explicit Logger(std::shared_ptr<spdlog::logger> impl) : impl_(std::move(impl)) {}

private:
    template <typename... Args>
    void log(spdlog::level::level_enum level, const std::exception_ptr* failure, fmt::format_string<Args...> f, Args&&... a) {
        if (!impl_->should_log(level)) return;
        setAttachedFailure(failure);
        impl_->log(level, f, std::forward<Args>(a)...);
        setAttachedFailure(nullptr);
    }

    std::shared_ptr<spdlog::logger> impl_;
};

// The logging facility: configured from the built-in logging configuration on first use (console
// and the rolling file "logs/app.log" under the working directory, root level INFO).
namespace Log {
void setRootLevel(LogLevel level);
LogLevel rootLevel();
void flush();
// Further destinations of every line (tests capture the log this way).
void addSink(const spdlog::sink_ptr& sink);
void removeSink(const spdlog::sink_ptr& sink);
}  // namespace Log

}  // namespace atualizador::util
