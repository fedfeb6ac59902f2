// The thread name of the host build: the engine's own talks to Windows.
#include "atualizador/util/ThreadName.h"

#include <functional>
#include <thread>

namespace atualizador::util {

namespace {
thread_local std::string threadName;
}

void setCurrentThreadName(const std::string& name) { threadName = name; }

const std::string& currentThreadName() {
    if (threadName.empty()) threadName = "thread-" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    return threadName;
}

}  // namespace atualizador::util
