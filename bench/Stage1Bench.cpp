// Stage 1 against the sample update server, then the same files one at a time:
//   stage1_bench <api base URL> <empty base folder> <folder for the one-at-a-time copies> [result file]
// Runs UpdateService::etapa1Libs into the base folder (its lib folder is filled from the server's
// sistema/lib), then fetches every listed library with one ClienteApi, one after the other.
// Prints one line: "result files=<n> bytes=<b> threads=<t> stage_seconds=<s> sequential_seconds=<s>",
// and writes it into the result file too when one is given: on a terminal, Wine's console turns
// the output into cursor movements that no longer read as the line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "atualizador/core/Config.h"
#include "atualizador/core/StageProgress.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/exceptions/Failure.h"
#include "atualizador/remote/ClienteApi.h"
#include "atualizador/remote/PackageHostClient.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"

namespace {

using namespace atualizador;

// No window: the bar and the label discard what they are shown, and posted changes run at once.
struct NoWindow : core::ProgressBarView, core::LabelView, core::UpdateService::Notifier {
    void setIndeterminate(bool) override {}
    void setValue(int) override {}
    void setStringPainted(bool) override {}
    void setText(const std::string&) override {}
    void message(const std::string&) override {}
};

struct ClienteApiFactory : core::UpdateService::RemoteFactory {
    explicit ClienteApiFactory(std::string url) : url(std::move(url)) {}
    std::unique_ptr<core::RemoteClient> open() override { return std::make_unique<remote::ClienteApi>(url); }
    std::string url;
};

double secondsOf(const std::function<void()>& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: stage1_bench <api base URL> <empty base folder> <sequential folder> [result file]\n");
        return 2;
    }
    const std::string url = util::narrow(argv[1]);
    const std::filesystem::path sequentialDir = argv[3];
    try {
        util::ProcessProperties::set(core::Config::kBasePathProperty, util::narrow(argv[2]));
        NoWindow window;
        core::StageProgress progress(window, window, [](std::function<void()> change) { change(); });
        ClienteApiFactory factory(url);
        remote::PackageHostClient packageHost(core::Config::packageBaseUrl());
        core::UpdateService service(factory, packageHost, progress, window);

        const double stageSeconds = secondsOf([&] { service.etapa1Libs(); });

        remote::ClienteApi api(url);
        const auto listing = api.listLibFolderWithSize();
        std::int64_t bytes = 0;
        std::filesystem::create_directories(sequentialDir);
        const double sequentialSeconds = secondsOf([&] {
            for (const auto& entry : listing) {
                const std::string name = entry.name().value_or("");
                api.downloadFile("sistema/lib/" + name, sequentialDir / util::toPath(name),
                                 [&](std::int64_t n) { bytes += n; });
            }
        });

        const std::string result =
            fmt::format("result files={} bytes={} threads={} stage_seconds={:.3f} sequential_seconds={:.3f}\n",
                        listing.size(), bytes, std::max<std::size_t>(2, std::thread::hardware_concurrency()),
                        stageSeconds, sequentialSeconds);
        std::fputs(result.c_str(), stdout);
        if (argc == 5) {
            std::ofstream file(std::filesystem::path(argv[4]), std::ios::binary);
            file << result;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stage1_bench failed: %s\n", exceptions::describe(e).c_str());
        return 1;
    }
    return 0;
}
