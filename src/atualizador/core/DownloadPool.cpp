#include "atualizador/core/DownloadPool.h"

#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/Interruption.h"

namespace atualizador::core {

DownloadPool::DownloadPool(std::size_t threads, const std::string& namePrefix) {
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        workers_.push_back(util::startThread(namePrefix + std::to_string(i + 1), [this] { workerLoop(); }));
    }
}

DownloadPool::~DownloadPool() { shutdownNow(); }

void DownloadPool::workerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            // Idle workers wait on the pool's own flag under a plain condition variable; their
            // stop tokens only interrupt the task that runs, so an idle wait needs no stop callback.
            // Waiting with the token instead deadlocked against the pool's stop request under Wine
            // before the build's POSIX-semaphore setting; the plain wait stays the simpler one.
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return shutdown_ || !queue_.empty(); });
            if (shutdown_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

std::vector<std::exception_ptr> DownloadPool::invokeAll(std::vector<std::function<void()>> tasks) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable_any ended;
        std::size_t remaining;
        std::vector<std::exception_ptr> failures;
    };
    auto shared = std::make_shared<Shared>();
    shared->remaining = tasks.size();
    shared->failures.resize(tasks.size());
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            queue_.push_back([shared, i, task = std::move(tasks[i])] {
                std::exception_ptr failure;
                try {
                    task();
                } catch (...) {
                    failure = std::current_exception();
                }
                std::lock_guard lock(shared->mutex);
                shared->failures[i] = failure;
                if (--shared->remaining == 0) shared->ended.notify_all();
            });
        }
    }
    wake_.notify_all();

    std::stop_token token = util::currentStopToken();
    std::unique_lock lock(shared->mutex);
    shared->ended.wait(lock, token, [&] { return shared->remaining == 0; });
    if (shared->remaining != 0) {
        lock.unlock();
        shutdownNow();
        throw exceptions::InterruptedException();
    }
    return shared->failures;
}

void DownloadPool::shutdownNow() {
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        queue_.clear();
    }
    for (auto& worker : workers_) worker.request_stop();
    wake_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

}  // namespace atualizador::core
