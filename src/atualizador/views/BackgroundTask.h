#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "atualizador/exceptions/CancellationException.h"
#include "atualizador/exceptions/ExecutionException.h"

namespace atualizador::views {

// Runs work on a thread of its own and completes on the GUI thread. The thread carries the stop
// token of the interruption mechanism, so cancel(true) interrupts the work's waits and downloads.
//
// The outcome is fixed exactly once: by the work's end (its result or its failure) or by a cancel
// that comes first. The completion step `done` then runs on the GUI thread: posted there when the
// work ends or when another thread cancels, and run at once, inside the call, when the GUI thread
// itself cancels.
class BackgroundTaskBase {
public:
    BackgroundTaskBase(const BackgroundTaskBase&) = delete;
    BackgroundTaskBase& operator=(const BackgroundTaskBase&) = delete;

    // Starts the work; a second call, or a call after a cancel, does nothing.
    void execute();
    // False when the outcome was already fixed. Interrupts the running work when asked to.
    bool cancel(bool mayInterruptIfRunning);
    bool isCancelled() const;
    bool isDone() const;
    // Waits for the work's thread to end.
    void join();
    // Interrupts the work and waits for its thread, with no completion step (destructors of
    // subclasses whose work uses their fields).
    void abandon();

protected:
    explicit BackgroundTaskBase(std::string threadName);
    virtual ~BackgroundTaskBase();

    // Runs the work and keeps its result; called on the task's thread.
    virtual void runWork() = 0;
    // The completion step, on the GUI thread.
    virtual void done() {}

    // Waits for the outcome; throws CancellationException, or ExecutionException holding the
    // work's failure as its cause.
    void awaitOutcome() const;

private:
    enum class State { Pending, Running, Normal, Failed, Cancelled };
    void finishWork(std::exception_ptr failure);
    void completeOnGui();

    std::string threadName_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_ = State::Pending;
    std::exception_ptr failure_;
    std::jthread thread_;
    // Completion steps still queued for the GUI thread must not outlive the task.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <typename T>
class BackgroundTask : public BackgroundTaskBase {
public:
    // The result, or the cancellation, or the wrapper of the work's failure.
    T get() const {
        awaitOutcome();
        return *result_;
    }

protected:
    using BackgroundTaskBase::BackgroundTaskBase;
    virtual T doInBackground() = 0;

private:
    void runWork() override { result_.emplace(doInBackground()); }
    std::optional<T> result_;
};

}  // namespace atualizador::views
