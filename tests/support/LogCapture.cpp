#include "support/LogCapture.h"

#include <algorithm>

#include "atualizador/exceptions/Failure.h"
#include "atualizador/util/Log.h"

namespace atualizador::testing {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;
    std::vector<std::string> failures;  // one per line
    mutable std::mutex linesMutex;

    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string line = std::string(util::levelName(msg.level)) + " " +
                           std::string(msg.payload.data(), msg.payload.size());
        const std::exception_ptr* failure = util::attachedFailure();
        std::string chain = failure && *failure ? exceptions::describeChain(*failure) : std::string();
        std::lock_guard lock(linesMutex);
        lines.push_back(std::move(line));
        failures.push_back(std::move(chain));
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

std::string LogCapture::failureOf(const std::string& line) const {
    std::lock_guard lock(sink_->linesMutex);
    for (size_t i = 0; i < sink_->lines.size(); ++i) {
        if (sink_->lines[i] == line) return sink_->failures[i];
    }
    return {};
}

}  // namespace atualizador::testing
