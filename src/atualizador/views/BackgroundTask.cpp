#include "atualizador/views/BackgroundTask.h"

#include "atualizador/util/Interruption.h"
#include "atualizador/views/GuiThread.h"

namespace atualizador::views {

BackgroundTaskBase::BackgroundTaskBase(std::string threadName) : threadName_(std::move(threadName)) {}

BackgroundTaskBase::~BackgroundTaskBase() {
    alive_.reset();
    join();
}

void BackgroundTaskBase::execute() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Pending) return;
    state_ = State::Running;
    thread_ = util::startThread(threadName_, [this] {
        std::exception_ptr failure;
        try {
            runWork();
        } catch (...) {
            failure = std::current_exception();
        }
        finishWork(failure);
    });
}

void BackgroundTaskBase::finishWork(std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex_);
        // A cancel came first: its outcome stands and its completion step has been run or posted.
        if (state_ != State::Running) return;
        failure_ = std::move(failure);
        state_ = failure_ ? State::Failed : State::Normal;
    }
    changed_.notify_all();
    completeOnGui();
}

bool BackgroundTaskBase::cancel(bool mayInterruptIfRunning) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Pending && state_ != State::Running) return false;
        state_ = State::Cancelled;
        if (mayInterruptIfRunning && thread_.joinable()) thread_.request_stop();
    }
    changed_.notify_all();
    completeOnGui();
    return true;
}

void BackgroundTaskBase::completeOnGui() {
    if (GuiThread::isCurrent()) {
        done();
        return;
    }
    GuiThread::post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) done();
    });
}

bool BackgroundTaskBase::isCancelled() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Cancelled;
}

bool BackgroundTaskBase::isDone() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Normal || state_ == State::Failed || state_ == State::Cancelled;
}

void BackgroundTaskBase::abandon() {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Pending || state_ == State::Running) state_ = State::Cancelled;
        if (thread_.joinable()) thread_.request_stop();
    }
    changed_.notify_all();
    join();
}

void BackgroundTaskBase::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BackgroundTaskBase::awaitOutcome() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Pending && state_ != State::Running; });
    if (state_ == State::Cancelled) throw exceptions::CancellationException();
    if (state_ == State::Failed) throw exceptions::ExecutionException(failure_);
}

}  // namespace atualizador::views
