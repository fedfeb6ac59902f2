#include "atualizador/util/Log.h"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <map>
#include <mutex>

#include "atualizador/util/LogConfig.h"
#include "atualizador/util/RollingFileSink.h"

namespace atualizador::util {

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Off: return spdlog::level::off;
        case LogLevel::Fatal: return spdlog::level::critical;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Trace:
        case LogLevel::All: return spdlog::level::trace;
    }
    return spdlog::level::info;
}

namespace {

LogLevel levelFromName(const std::string& name) {
    for (auto [text, level] : {std::pair{"OFF", LogLevel::Off}, {"FATAL", LogLevel::Fatal}, {"ERROR", LogLevel::Error},
                               {"WARN", LogLevel::Warn}, {"INFO", LogLevel::Info}, {"DEBUG", LogLevel::Debug},
                               {"TRACE", LogLevel::Trace}, {"ALL", LogLevel::All}}) {
        if (name == text) return level;
    }
    return LogLevel::Info;
}

// Every logger writes to one fan-out sink: the console, the rolling file and any added sink.
struct Facility {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanOut = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::map<std::string, std::unique_ptr<Logger>> loggers;
    LogLevel root = LogLevel::Info;

    Facility() {
        LogConfig config = LogConfig::builtIn();
        root = levelFromName(config.rootLevel);
        auto console = std::make_shared<spdlog::sinks::stdout_sink_mt>();
        console->set_formatter(std::make_unique<LogPattern>(config.consolePattern));
        fanOut->add_sink(console);
        if (!config.fileName.empty()) {
            RollingPolicy policy{config.fileName, config.rolledName, config.maxFileBytes, config.cleanupGlob,
                                 config.cleanupAge};
            auto file = std::make_shared<RollingFileSink>(policy);
            file->set_formatter(std::make_unique<LogPattern>(config.filePattern));
            fanOut->add_sink(file);
        }
        // Each added sink keeps its own formatter: dist_sink must not impose one.
        fanOut->set_level(spdlog::level::trace);
    }
};

Facility& facility() {
    static Facility instance;
    return instance;
}

}  // namespace

Logger& Logger::get(const std::string& name) {
    Facility& f = facility();
    std::lock_guard lock(f.mutex);
    auto& slot = f.loggers[name];
    if (!slot) {
        auto impl = std::make_shared<spdlog::logger>(name, f.fanOut);
        impl->set_level(toSpdlog(f.root));
        // Users read the file while the updater runs, and the process ends with ExitProcess.
        impl->flush_on(spdlog::level::trace);
        slot = std::make_unique<Logger>(std::move(impl));
    }
    return *slot;
}

namespace Log {

void setRootLevel(LogLevel level) {
    Facility& f = facility();
    std::lock_guard lock(f.mutex);
    f.root = level;
    for (auto& entry : f.loggers) entry.second->setLevel(toSpdlog(level));
}

LogLevel rootLevel() {
    Facility& f = facility();
    std::lock_guard lock(f.mutex);
    return f.root;
}

void flush() { facility().fanOut->flush(); }

void addSink(const spdlog::sink_ptr& sink) { facility().fanOut->add_sink(sink); }
void removeSink(const spdlog::sink_ptr& sink) { facility().fanOut->remove_sink(sink); }

}  // namespace Log

}  // namespace atualizador::util
