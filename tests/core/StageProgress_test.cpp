#include "atualizador/core/StageProgress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/RecordingWindow.h"

namespace {

using namespace std::chrono_literals;
using atualizador::core::StageProgress;
using atualizador::testing::RecordingWindow;

// Posted changes wait until the test drains them.
struct Fixture {
    RecordingWindow window;
    std::chrono::system_clock::time_point now{std::chrono::hours(1000)};
    StageProgress progress{window, window, window.queuingPoster(), [this] { return now; }};
};

const std::string kBullet = " \xE2\x80\xA2 ~";

TEST(StageProgressTest, PercentageAndRemainingTime) {
    struct Case {
        std::int64_t total;
        std::int64_t done;
        std::chrono::milliseconds after;
        int percent;
        std::string suffix;
    } cases[] = {
        {8, 1, 1s, 13, kBullet + "00:07 restantes"},           // 12.5 goes up
        {3, 2, 1s, 67, kBullet + "00:01 restantes"},
        {1000, 100, 10s, 10, kBullet + "01:30 restantes"},
        {100, 50, 400ms, 50, kBullet + "00:01 restantes"},     // elapsed counts as one second at least
        {10, 1, 20000s, 10, kBullet + "1500:00 restantes"},    // the rate floor 0.0001
        {6001, 1, 1s, 0, kBullet + "100:00 restantes"},
        {4, 9, 1s, 100, kBullet + "00:00 restantes"},          // done beyond the total
        {100, 50, -5s, 50, kBullet + "00:01 restantes"},       // clock went back
    };
    for (const Case& c : cases) {
        Fixture f;
        f.progress.begin(c.total, "Etapa");
        f.now += c.after;
        f.progress.add(c.done, std::string("M"));
        f.window.drain();
        EXPECT_EQ(f.window.value, c.percent) << c.total << "/" << c.done;
        EXPECT_EQ(f.window.text(), "M" + c.suffix) << c.total << "/" << c.done;
        EXPECT_FALSE(f.window.indeterminate);
        EXPECT_TRUE(f.window.stringPainted);
    }
}

TEST(StageProgressTest, NoTotalMeansIndeterminateWithoutSuffix) {
    for (std::int64_t total : {0, -5}) {
        Fixture f;
        f.progress.begin(total, "Etapa 1: nenhuma");
        f.window.drain();
        EXPECT_TRUE(f.window.indeterminate);
        EXPECT_FALSE(f.window.stringPainted);
        EXPECT_EQ(f.window.value, 0);
        EXPECT_EQ(f.window.text(), "Etapa 1: nenhuma");
        f.progress.add(3, std::string("M"));
        f.window.drain();
        EXPECT_TRUE(f.window.indeterminate);
        EXPECT_EQ(f.window.value, 0);
        EXPECT_EQ(f.window.text(), "M");
        f.progress.finish("fim");
        f.window.drain();
        EXPECT_EQ(f.progress.done(), 3);
        EXPECT_TRUE(f.window.indeterminate);
        EXPECT_EQ(f.window.text(), "fim");
    }
}

TEST(StageProgressTest, AbsentMessageShowsTheSuffixAlone) {
    Fixture f;
    f.progress.begin(1, "x");
    f.progress.add(1, std::nullopt);
    f.window.drain();
    EXPECT_EQ(f.window.text(), kBullet + "00:00 restantes");
}

TEST(StageProgressTest, AbsoluteAndFinish) {
    Fixture f;
    f.progress.begin(4, "x");
    f.progress.setAbsolute(-1, "M");
    f.window.drain();
    EXPECT_EQ(f.progress.done(), 0);
    EXPECT_EQ(f.window.value, 0);
    EXPECT_EQ(f.window.text(), "M");
    f.progress.add(2, std::nullopt);
    f.progress.finish("Fim");
    f.window.drain();
    EXPECT_EQ(f.progress.done(), 4);
    EXPECT_EQ(f.window.value, 100);
    EXPECT_EQ(f.window.text(), "Fim" + kBullet + "00:00 restantes");
}

TEST(StageProgressTest, BarStateIsReadWhenThePostedChangeRuns) {
    Fixture f;
    f.progress.begin(10, "a");
    f.progress.add(5, std::string("b"));  // computed with a total...
    f.progress.begin(0, "c");             // ...but it runs after the next stage dropped it
    ASSERT_EQ(f.window.posted.size(), 3u);
    f.window.posted[0]();
    f.window.posted[1]();  // the add's change alone: the value it computed, the bar state of now
    EXPECT_EQ(f.window.value, 50);
    EXPECT_TRUE(f.window.indeterminate);
    EXPECT_FALSE(f.window.stringPainted);
    EXPECT_EQ(f.window.text().rfind("b" + kBullet, 0), 0u) << f.window.text();
}

TEST(StageProgressTest, ConcurrentAddsLoseNothing) {
    RecordingWindow window;
    StageProgress progress(window, window, window.queuingPoster());
    progress.begin(1'000'000, "x");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) progress.add(i % 3 == 0 ? -1 : t + 1, std::nullopt);
        });
    }
    for (auto& thread : threads) thread.join();
    std::int64_t expected = 0;
    for (int t = 0; t < 8; ++t) expected += static_cast<std::int64_t>(t + 1) * 666;
    EXPECT_EQ(progress.done(), expected);
    EXPECT_EQ(window.posted.size(), 1u + 8000u);  // one change per begin and per add
}

}  // namespace
