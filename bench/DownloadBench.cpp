// Downloads one file through ClienteApi::downloadFile and reports the time taken and the peak
// working set of the process:  download_bench <api base URL> <remote path> <target>
// Prints one line: "bytes=<n> seconds=<s> mib_per_s=<r> peak_working_set=<bytes>".
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "atualizador/exceptions/Failure.h"
#include "atualizador/remote/ClienteApi.h"
#include "atualizador/util/Text.h"

int wmain(int argc, wchar_t** argv) {
    using namespace atualizador;
    if (argc != 4) {
        std::fprintf(stderr, "usage: download_bench <api base URL> <remote path> <target>\n");
        return 2;
    }
    std::int64_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    try {
        remote::ClienteApi api(util::narrow(argv[1]));
        api.downloadFile(util::narrow(argv[2]), argv[3], [&](std::int64_t n) { bytes += n; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "download failed: %s\n", exceptions::describe(e).c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    std::printf("bytes=%lld seconds=%.3f mib_per_s=%.1f peak_working_set=%llu\n", static_cast<long long>(bytes), seconds,
                static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds,
                static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    return 0;
}
