#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

#include "atualizador/exceptions/IOException.h"

namespace atualizador::util {

// Cancellation is thread interruption: every thread that the program starts for engine work
// carries a stop token, reachable from anywhere on that thread. A stop request is sticky: once a
// thread is interrupted, every later wait on it ends at once.

// The current thread's token; a token that never stops on threads not started by startThread.
std::stop_token currentStopToken() noexcept;
bool isInterrupted() noexcept;

// Makes a token the current thread's for the scope's life (thread starters and pools use it).
class StopTokenScope {
public:
    explicit StopTokenScope(std::stop_token token) noexcept;
    ~StopTokenScope();
    StopTokenScope(const StopTokenScope&) = delete;
    StopTokenScope& operator=(const StopTokenScope&) = delete;

private:
    std::stop_token token_;
    const std::stop_token* previous_;
};

// Waits for the given time; false when the thread was (or becomes) interrupted.
[[nodiscard]] bool sleepInterruptibly(std::chrono::milliseconds duration);

// An I/O failure that the interruption ended: IOException(message) caused by an
// InterruptedException (the thread's stop state stays set by itself).
exceptions::IOException interruptedIOException(const std::string& message);

// Starts a named thread whose stop token is the jthread's own: request_stop() interrupts it.
std::jthread startThread(std::string name, std::function<void()> body);

}  // namespace atualizador::util
