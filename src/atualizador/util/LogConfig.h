#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace atualizador::util {

// The built-in logging configuration (resource log.properties): patterns, file names, sizes, ages.
struct LogConfig {
    std::string rootLevel = "INFO";
    std::string consolePattern;
    std::string fileName;
    std::string filePattern;
    std::string rolledName;
    std::uint64_t maxFileBytes = 0;
    std::string cleanupGlob;
    std::chrono::hours cleanupAge{0};

    static LogConfig parse(const std::string& text);
    static LogConfig builtIn();
};

// "10 MB" -> 10485760 (KB, MB and GB count in powers of 1024, as in the logging configuration's notation).
std::optional<std::uint64_t> parseByteSize(const std::string& text);
// "30d" -> 720 h; "12h" -> 12 h.
std::optional<std::chrono::hours> parseAge(const std::string& text);

}  // namespace atualizador::util
