#include "atualizador/core/DownloadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/ThreadName.h"

using namespace std::chrono_literals;
using atualizador::core::DownloadPool;

namespace {

TEST(DownloadPoolTest, EveryTaskRunsAndFailuresComeBackInTaskOrder) {
    DownloadPool pool(2, "libs-");
    std::atomic<int> ran{0};
    std::vector<std::string> names(3);
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back([&, i] {
            names[i] = atualizador::util::currentThreadName();
            ++ran;
            if (i > 0) throw atualizador::exceptions::IOException("falha " + std::to_string(i));
        });
    }
    auto failures = pool.invokeAll(std::move(tasks));
    EXPECT_EQ(ran, 3);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_FALSE(failures[0]);
    try {
        std::rethrow_exception(failures[1]);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "falha 1");
    }
    for (auto& name : names) EXPECT_EQ(name.rfind("libs-", 0), 0u) << name;
}

TEST(DownloadPoolTest, InterruptingTheWaiterInterruptsTheRunningTasks) {
    std::atomic<int> started{0}, sawInterruption{0};
    std::exception_ptr failure;
    std::jthread waiter = atualizador::util::startThread("atualizacao", [&] {
        DownloadPool pool(2, "libs-");
        std::vector<std::function<void()>> tasks;
        for (int i = 0; i < 3; ++i) {
            tasks.push_back([&] {
                ++started;
                // A task that the stop request misses sleeps its 30 s out and is not counted.
                if (!atualizador::util::sleepInterruptibly(30s)) ++sawInterruption;
            });
        }
        try {
            pool.invokeAll(std::move(tasks));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Both workers have taken a task; the third waits in the queue.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (started < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(started, 2);
    waiter.request_stop();
    waiter.join();
    EXPECT_EQ(sawInterruption, 2);
    EXPECT_EQ(started, 2);  // the queued task never ran
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), atualizador::exceptions::InterruptedException);
}

}  // namespace
