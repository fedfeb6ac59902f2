#include "atualizador/core/Interruption.h"

#include <condition_variable>
#include <mutex>

#include "atualizador/util/ThreadName.h"

namespace atualizador::core {

namespace {
thread_local std::stop_token currentToken;
}

std::stop_token currentStopToken() noexcept { return currentToken; }

bool isInterrupted() noexcept { return currentToken.stop_requested(); }

StopTokenScope::StopTokenScope(std::stop_token token) noexcept : previous_(std::move(currentToken)) {
    currentToken = std::move(token);
}

StopTokenScope::~StopTokenScope() { currentToken = std::move(previous_); }

bool sleepInterruptibly(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    std::stop_token token = currentToken;
    cv.wait_for(lock, token, duration, [] { return false; });
    return !token.stop_requested();
}

std::jthread startThread(std::string name, std::function<void()> body) {
    return std::jthread([name = std::move(name), body = std::move(body)](std::stop_token token) {
        util::setCurrentThreadName(name);
        StopTokenScope scope(std::move(token));
        body();
    });
}

}  // namespace atualizador::core
