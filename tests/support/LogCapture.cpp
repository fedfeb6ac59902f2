#include "support/LogCapture.h"

#include <algorithm>

#include "atualizador/util/Log.h"

namespace atualizador::testing {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;
    mutable std::mutex linesMutex;

    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string line = std::string(util::levelName(msg.level)) + " " +
                           std::string(msg.payload.data(), msg.payload.size());
        std::lock_guard lock(linesMutex);
        lines.push_back(std::move(line));
    }
    void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { util::Log::addSink(sink_); }

LogCapture::~LogCapture() { util::Log::removeSink(sink_); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(sink_->linesMutex);
    return sink_->lines;
}

std::vector<std::string> LogCapture::lines(const std::string& level) const {
    std::vector<std::string> out;
    for (auto& line : lines()) {
        if (line.rfind(level + " ", 0) == 0) out.push_back(line);
    }
    return out;
}

bool LogCapture::contains(const std::string& line) const {
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

}  // namespace atualizador::testing
