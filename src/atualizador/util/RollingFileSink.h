#pragma once

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace atualizador::util {

struct RollingPolicy {
    std::filesystem::path activeFile;    // logs/app.log
    std::string rolledPattern;           // logs/app-%d{yyyy-MM-dd}-%i.log
    std::uint64_t maxBytes = 0;          // 0: no size limit
    std::string cleanupGlob = "*.log";   // deleted in the active file's folder at each rollover...
    std::chrono::hours cleanupAge{0};    // ...when older than this; 0: no clean-up
};

// The log file: appends to the active file, and rolls it over when the local date changes or when
// the next line would take it past the size limit. A rolled file is named by the pattern with the
// date of the period it holds and the next free index of that date (from 1). Each rollover deletes
// the matching files of the folder whose last change is older than the clean-up age.
class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit RollingFileSink(RollingPolicy policy, Clock clock = std::chrono::system_clock::now);
    ~RollingFileSink() override;

    // "logs/app-%d{yyyy-MM-dd}-%i.log" for a date and an index.
    static std::string rolledName(const std::string& pattern, std::chrono::system_clock::time_point date, int index);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void open();
    void rollOver();
    void deleteOldFiles();
    static std::string dayOf(std::chrono::system_clock::time_point t);

    RollingPolicy policy_;
    Clock clock_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::chrono::system_clock::time_point periodStart_;
};

}  // namespace atualizador::util
