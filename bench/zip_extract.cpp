// Extracts a package with ZipUtil, as stage 2 does, and prints the time it took, the bytes written
// and the process's peak memory:  zip_extract <package.zip> <folder>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "atualizador/core/ZipUtil.h"
#include "atualizador/exceptions/Failure.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <fstream>
#endif

namespace {

class CountingProgress : public atualizador::core::ZipUtil::Progress {
public:
    void add(std::int64_t bytes, const std::string&) override {
        bytes_ += bytes;
        ++calls_;
    }
    std::int64_t bytes_ = 0;
    std::int64_t calls_ = 0;
};

long long peakMemoryKiB() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
#else
    // The high-water mark of this program's own memory (ru_maxrss would keep the one of the
    // process that forked it).
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long long value = 0;
        if (key == "VmHWM:" && status >> value) return value;
    }
    return -1;
#endif
}

int run(const std::filesystem::path& zip, const std::filesystem::path& dest) {
    CountingProgress progress;
    auto start = std::chrono::steady_clock::now();
    try {
        atualizador::core::ZipUtil::extractWithProgress(zip, std::filesystem::absolute(dest).lexically_normal(), progress);
    } catch (...) {
        std::fprintf(stderr, "%s\n", atualizador::exceptions::describeChain(std::current_exception()).c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.3f bytes=%lld adds=%lld peak_kib=%lld\n", seconds, static_cast<long long>(progress.bytes_),
                static_cast<long long>(progress.calls_), peakMemoryKiB());
    return 0;
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    if (argc != 3) {
        std::fprintf(stderr, "usage: zip_extract <package.zip> <folder>\n");
        return 2;
    }
    return run(argv[1], argv[2]);
}
