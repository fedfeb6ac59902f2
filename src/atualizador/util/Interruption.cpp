#include "atualizador/util/Interruption.h"

#include <condition_variable>
#include <mutex>

#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/ThreadName.h"

namespace atualizador::util {

namespace {
// A plain pointer to the innermost scope's token: thread_local objects with destructors corrupt
// the heap at thread exit with mingw-w64's emulated TLS (seen with GCC 12 and winpthreads: 1000
// rounds of 8 threads that each set a thread_local std::string or std::stop_token crashed in
// RtlAllocateHeap in every run under Wine, with the semaphore definition as without it).
thread_local const std::stop_token* currentToken = nullptr;
}

std::stop_token currentStopToken() noexcept { return currentToken ? *currentToken : std::stop_token(); }

bool isInterrupted() noexcept { return currentToken && currentToken->stop_requested(); }

StopTokenScope::StopTokenScope(std::stop_token token) noexcept : token_(std::move(token)), previous_(currentToken) {
    currentToken = &token_;
}

StopTokenScope::~StopTokenScope() { currentToken = previous_; }

bool sleepInterruptibly(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    std::stop_token token = currentStopToken();
    cv.wait_for(lock, token, duration, [] { return false; });
    return !token.stop_requested();
}

exceptions::IOException interruptedIOException(const std::string& message) {
    return exceptions::IOException(message, std::make_exception_ptr(exceptions::InterruptedException()));
}

std::jthread startThread(std::string name, std::function<void()> body) {
    return std::jthread([name = std::move(name), body = std::move(body)](std::stop_token token) {
        setCurrentThreadName(name);
        StopTokenScope scope(std::move(token));
        body();
    });
}

}  // namespace atualizador::util
