// Wake-ups under load. GCC 12's libstdc++ waits on atomics, where there is no futex (Windows), with
// a version counter that the waiter reads outside its mutex and the notifier bumps without it: a
// release between the two is lost and the waiter sleeps for ever. std::binary_semaphore waits that
// way, and so does every condition_variable_any wait with a stop token, through the semaphore that
// ~stop_callback waits on while request_stop runs the callback. The build defines
// _GLIBCXX_USE_POSIX_SEMAPHORE=1, which puts the semaphores on sem_t; without it both loops hung
// in every run under Wine (6 of 6 each: the ping-pong mostly in its first rounds, the stop
// requests within 350). A hang cannot be undone from inside the process, so a watchdog ends the
// process with a failure when a loop stops making progress.
#include "atualizador/util/Interruption.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <semaphore>
#include <thread>

#include "atualizador/util/WinHandles.h"

using namespace std::chrono_literals;
using atualizador::util::ScopedHandle;

namespace {

// Ends the process with a failure when `rounds` has not moved for `patience`: a loaded machine
// slows the rounds down, a lost wake-up stops them. Waits on a kernel event, not on the primitives
// under test.
class Watchdog {
public:
    Watchdog(const char* loop, std::chrono::milliseconds patience)
        : loop_(loop), patience_(patience), done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        ::SetEvent(done_.get());
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void tick() { rounds_.fetch_add(1, std::memory_order_relaxed); }

private:
    void watch() {
        long seen = rounds_.load(std::memory_order_relaxed);
        auto since = std::chrono::steady_clock::now();
        while (::WaitForSingleObject(done_.get(), 250) == WAIT_TIMEOUT) {
            long now = rounds_.load(std::memory_order_relaxed);
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >= patience_) {
                std::fprintf(stderr, "[watchdog] %s: no round ended for %lld ms after round %ld: a wake-up was lost\n",
                             loop_, static_cast<long long>(patience_.count()), now);
                std::fflush(stderr);
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
        }
    }

    const char* loop_;
    std::chrono::milliseconds patience_;
    ScopedHandle done_;
    std::atomic<long> rounds_{0};
    std::thread thread_;
};

// Far more than a round takes on a loaded machine (well under 10 ms), far less than a CTest time-out.
constexpr auto kPatience = 10s;

TEST(InterruptionStressTest, SemaphorePingPong) {
    Watchdog watchdog("semaphore ping-pong", kPatience);
    constexpr int kRounds = 20000;
    std::binary_semaphore ping{0}, pong{0};
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            ping.acquire();
            pong.release();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.release();
        pong.acquire();
        watchdog.tick();
    }
    partner.join();
}

TEST(InterruptionStressTest, AStopRequestWakesTheWaitingThread) {
    Watchdog watchdog("interruptible sleep", kPatience);
    constexpr int kRounds = 1500;
    int interrupted = 0;
    for (int i = 0; i < kRounds; ++i) {
        std::atomic<bool> sleeping{false};
        bool sawStop = false;
        std::jthread thread = atualizador::util::startThread("stress", [&] {
            sleeping = true;
            sawStop = !atualizador::util::sleepInterruptibly(1h);
        });
        // Most rounds ask while the thread sleeps, some while it is about to.
        while (!sleeping) std::this_thread::yield();
        thread.request_stop();
        thread.join();
        interrupted += sawStop;
        watchdog.tick();
    }
    EXPECT_EQ(interrupted, kRounds);
}

}  // namespace
