#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace atualizador::core {

// A fixed pool of named worker threads with an unbounded queue. Each worker runs its tasks with
// its own stop token current, so shutdownNow() interrupts the tasks that are running.
class DownloadPool {
public:
    DownloadPool(std::size_t threads, const std::string& namePrefix);
    ~DownloadPool();  // shutdownNow() and join
    DownloadPool(const DownloadPool&) = delete;
    DownloadPool& operator=(const DownloadPool&) = delete;

    // Runs every task and waits until all have ended; answers each task's failure (null when it
    // succeeded), in task order. When the calling thread is interrupted while it waits, the
    // running tasks are interrupted, the pool is shut down and InterruptedException is raised.
    std::vector<std::exception_ptr> invokeAll(std::vector<std::function<void()>> tasks);

    // Idle workers end; queued tasks are dropped and running ones interrupted; joins the workers.
    void shutdownNow();

private:
    void workerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool shutdown_ = false;
    std::vector<std::jthread> workers_;
};

}  // namespace atualizador::core
