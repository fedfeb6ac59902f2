// GUI latency under the progress posts of a large download: the updater window, its worker and
// its GUI thread as the program has them, with a package fetched through ClienteApi from the
// update API that ZELMARI_API_BASE_URL names, reporting every chunk as stage 2 does.
//   gui_latency REMOTE_PATH TARGET_FILE SIZE
// Prints the delay between posting a change and its running on the GUI thread (median, worst),
// the longest gap between two ticks of a 50 ms timer on the GUI thread, and whether every
// posted change ran.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <vector>

#include "atualizador/Principal.h"
#include "atualizador/core/CliConfig.h"
#include "atualizador/core/Config.h"
#include "atualizador/core/StageProgress.h"
#include "atualizador/remote/ClienteApi.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/GuiThread.h"
#include "atualizador/views/Theme.h"

namespace {

using namespace atualizador;
using Clock = std::chrono::steady_clock;

struct Measures {
    std::atomic<long long> posted{0};
    long long ran = 0;                  // GUI thread only
    std::vector<double> delaysMs;       // GUI thread only
    std::vector<Clock::time_point> ticks;
    std::atomic<bool> measuring{false};
    Clock::time_point started, ended;
    long long bytes = 0;
    long long postingNs = 0;            // worker thread only
} measures;

void measuredPost(std::function<void()> change) {
    ++measures.posted;
    auto postedAt = Clock::now();
    views::GuiThread::post([change = std::move(change), postedAt] {
        measures.delaysMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - postedAt).count());
        ++measures.ran;
        change();
    });
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (measures.measuring) measures.ticks.push_back(Clock::now());
}

void report() {
    auto& d = measures.delaysMs;
    std::sort(d.begin(), d.end());
    double median = d.empty() ? 0 : d[d.size() / 2];
    double worst = d.empty() ? 0 : d.back();
    double gap = 0;
    for (size_t i = 1; i < measures.ticks.size(); ++i) {
        gap = std::max(gap, std::chrono::duration<double, std::milli>(measures.ticks[i] - measures.ticks[i - 1]).count());
    }
    double seconds = std::chrono::duration<double>(measures.ended - measures.started).count();
    std::printf("download: %.1f MiB in %.1f s (%.1f MiB/s)\n", measures.bytes / 1048576.0, seconds,
                measures.bytes / 1048576.0 / std::max(seconds, 1e-9));
    std::printf("worker time spent computing and posting changes: %.1f ms\n", measures.postingNs / 1e6);
    std::printf("changes: %lld posted, %lld run, %lld lost\n", measures.posted.load(), measures.ran,
                measures.posted.load() - measures.ran);
    std::printf("delay post -> run: median %.2f ms, worst %.2f ms\n", median, worst);
    std::printf("50 ms timer: longest gap %.1f ms over %zu ticks\n", gap, measures.ticks.size());
    std::printf("goal (< 100 ms, nothing lost): %s\n",
                worst < 100 && gap < 100 && measures.posted.load() == measures.ran ? "met" : "NOT met");
    std::fflush(stdout);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (__argc < 4) {
        std::fputs("usage: gui_latency REMOTE_PATH TARGET_FILE SIZE\n", stderr);
        return 2;
    }
    const long long size = std::wcstoll(__wargv[3], nullptr, 10);
    std::string remotePath = util::narrow(__wargv[1]);
    std::filesystem::path target = __wargv[2];

    views::GuiThread::attach();
    views::Theme::registerSheets();
    views::Theme::install();
    measures.delaysMs.reserve(1 << 15);
    measures.ticks.reserve(1 << 12);

    std::unique_ptr<core::StageProgress> stage;
    auto engine = [&](core::StageProgress&, core::UpdateService::Notifier&) {
        return views::Atualizador::UpdateRun([&](const std::string&, const std::string&) {
            remote::ClienteApi client(core::Config::baseHttpUrl());
            measures.started = Clock::now();
            measures.measuring = true;
            // As stage 2 does with the size that the package host announces.
            stage->begin(size, "Etapa 2: baixando pacote...");
            long long total = 0;
            client.downloadFile(remotePath, target, [&](std::int64_t n) {
                total += n;
                auto before = Clock::now();
                stage->setAbsolute(total, "Etapa 2: baixando pacote...");
                measures.postingNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
            });
            measures.bytes = total;
            measures.ended = Clock::now();
            // Behind every change posted above: when it runs, all of them have run.
            views::GuiThread::post([] {
                measures.measuring = false;
                report();
                ::ExitProcess(0);
            });
        });
    };
    core::CliConfig cfg(std::filesystem::current_path(), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
    views::Atualizador window(cfg, Principal::getVersao, nullptr, engine);
    // The window's own bar and time label, with every change measured on its way.
    stage = std::make_unique<core::StageProgress>(views::Atualizador::jpbProgress, window.timeLabel(), measuredPost);
    ::SetTimer(nullptr, 0, 50, tick);

    window.setVisible(true);
    views::GuiThread::run();
    return 0;
}
