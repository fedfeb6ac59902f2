#include "atualizador/views/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "atualizador/exceptions/ExcecaoAtualizador.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/views/GuiThread.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador;
using atualizador::testing::pumpUntil;

// Waits until the current thread is interrupted, for at most the time given. It asks the token
// itself rather than sleeping on it, so that it checks the task and nothing else.
bool waitForInterruption(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!util::isInterrupted()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A task whose work and completion step are given by the test.
class Task : public views::BackgroundTask<int> {
public:
    explicit Task(std::function<int()> work) : BackgroundTask<int>("task"), work_(std::move(work)) {}
    ~Task() override { abandon(); }

    std::function<void(Task&)> onDone;
    std::atomic<int> doneCalls{0};
    std::atomic<bool> doneOnGuiThread{false};

protected:
    int doInBackground() override { return work_(); }
    void done() override {
        doneOnGuiThread = views::GuiThread::isCurrent();
        ++doneCalls;
        if (onDone) onDone(*this);
    }

private:
    std::function<int()> work_;
};

class BackgroundTaskTest : public ::testing::Test {
protected:
    void SetUp() override { views::GuiThread::attach(); }
};

TEST_F(BackgroundTaskTest, CompletionRunsOnTheGuiThreadWithTheResult) {
    std::atomic<bool> workOnGuiThread{true};
    std::atomic<bool> stopTokenPossible{false};
    Task task([&] {
        workOnGuiThread = views::GuiThread::isCurrent();
        stopTokenPossible = util::currentStopToken().stop_possible();
        return 42;
    });
    int result = 0;
    task.onDone = [&](Task& t) { result = t.get(); };
    EXPECT_FALSE(task.isDone());
    task.execute();
    task.execute();  // a second start does nothing
    ASSERT_TRUE(pumpUntil([&] { return task.doneCalls > 0; }, 10s));
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(task.doneCalls, 1);
    EXPECT_TRUE(task.doneOnGuiThread);
    EXPECT_FALSE(workOnGuiThread);
    EXPECT_TRUE(stopTokenPossible);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(task.isDone());
    EXPECT_FALSE(task.isCancelled());
}

TEST_F(BackgroundTaskTest, AFailureComesBackWrappedWithItsTypeAndMessage) {
    Task task([]() -> int { throw exceptions::ExcecaoAtualizador("Validação de libs falhou.\nFaltando: [a.jar]"); });
    std::string message;
    std::string causeMessage;
    task.onDone = [&](Task& t) {
        try {
            t.get();
        } catch (const exceptions::ExecutionException& e) {
            message = e.what();
            try {
                std::rethrow_exception(e.cause());
            } catch (const exceptions::ExcecaoAtualizador& cause) {
                causeMessage = cause.what();
            }
        }
    };
    task.execute();
    ASSERT_TRUE(pumpUntil([&] { return task.doneCalls > 0; }, 10s));
    EXPECT_EQ(message, "atualizador.exceptions.ExcecaoAtualizador: Validação de libs falhou.\nFaltando: [a.jar]");
    EXPECT_EQ(causeMessage, "Validação de libs falhou.\nFaltando: [a.jar]");
}

TEST_F(BackgroundTaskTest, CancelOnTheGuiThreadRunsTheCompletionInsideTheCancel) {
    std::atomic<bool> started{false};
    std::atomic<bool> workSawInterruption{false};
    std::atomic<bool> workEnded{false};
    Task task([&] {
        started = true;
        workSawInterruption = waitForInterruption(30s);
        workEnded = true;
        return 1;
    });
    bool cancelledSeen = false;
    task.onDone = [&](Task& t) {
        try {
            t.get();
        } catch (const exceptions::CancellationException&) {
            cancelledSeen = true;
        }
    };
    task.execute();
    ASSERT_TRUE(pumpUntil([&] { return started.load(); }, 10s));
    EXPECT_FALSE(task.isCancelled());
    EXPECT_FALSE(task.isDone());

    EXPECT_TRUE(task.cancel(true));
    // Before cancel returned, on this thread:
    EXPECT_EQ(task.doneCalls, 1);
    EXPECT_TRUE(task.doneOnGuiThread);
    EXPECT_TRUE(cancelledSeen);
    EXPECT_TRUE(task.isCancelled());
    EXPECT_TRUE(task.isDone());

    // The work is interrupted; its end afterwards changes nothing.
    ASSERT_TRUE(pumpUntil([&] { return workEnded.load(); }, 10s));
    EXPECT_TRUE(workSawInterruption);
    pumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(task.doneCalls, 1);
    EXPECT_FALSE(task.cancel(true));
}

TEST_F(BackgroundTaskTest, CancelFromAnotherThreadPostsTheCompletion) {
    Task task([] {
        (void)waitForInterruption(30s);
        return 1;
    });
    task.execute();
    std::thread([&] { EXPECT_TRUE(task.cancel(true)); }).join();
    EXPECT_TRUE(task.isCancelled());
    EXPECT_EQ(task.doneCalls, 0);
    ASSERT_TRUE(pumpUntil([&] { return task.doneCalls > 0; }, 10s));
    EXPECT_TRUE(task.doneOnGuiThread);
}

TEST_F(BackgroundTaskTest, AnEndedTaskCannotBeCancelled) {
    Task task([] { return 7; });
    task.execute();
    ASSERT_TRUE(pumpUntil([&] { return task.doneCalls > 0; }, 10s));
    EXPECT_FALSE(task.cancel(true));
    EXPECT_FALSE(task.isCancelled());
    EXPECT_EQ(task.get(), 7);
    EXPECT_EQ(task.doneCalls, 1);
}

}  // namespace
