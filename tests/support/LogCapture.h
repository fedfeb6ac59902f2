#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace atualizador::testing {

// Captures every log line while it lives, as "LEVEL message" (e.g. "INFO Pasta de libs: C:\x").
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // The captured lines that start with the given level ("INFO", "WARN", ...).
    std::vector<std::string> lines(const std::string& level) const;
    bool contains(const std::string& line) const;
    // The failure chain logged with the first line equal to line ("<type>: <message>" and its
    // "Caused by:" lines); empty when that line carried no failure or was not logged.
    std::string failureOf(const std::string& line) const;

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace atualizador::testing
