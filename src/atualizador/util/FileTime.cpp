#include "atualizador/util/FileTime.h"

#include <limits>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/IOFailure.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#endif

namespace atualizador::util {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
// 369 years, 89 of them leap years.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

}  // namespace

Instant instantOfFileTime(std::uint64_t ticks) {
    return {static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970,
            static_cast<std::int32_t>(ticks % kTicksPerSecond * 100)};
}

std::optional<std::uint64_t> fileTimeOf(const Instant& instant) {
    constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();
    if (instant.epochSecond < -kSecondsFrom1601To1970 ||
        instant.epochSecond > kMaxTicks / kTicksPerSecond - kSecondsFrom1601To1970) {
        return std::nullopt;
    }
    const std::int64_t seconds = instant.epochSecond + kSecondsFrom1601To1970;
    const std::int64_t fraction = instant.nano / 100;
    if (seconds * kTicksPerSecond > kMaxTicks - fraction) return std::nullopt;
    return static_cast<std::uint64_t>(seconds * kTicksPerSecond + fraction);
}

#if defined(_WIN32)

void setLastModified(NativeFile file, const Instant& time, std::error_code& error) noexcept {
    const std::optional<std::uint64_t> ticks = fileTimeOf(time);
    if (!ticks) {
        error = std::make_error_code(std::errc::value_too_large);
        return;
    }
    const FILETIME written{static_cast<DWORD>(*ticks), static_cast<DWORD>(*ticks >> 32)};
    if (::SetFileTime(file, nullptr, nullptr, &written)) {
        error.clear();
    } else {
        error.assign(static_cast<int>(::GetLastError()), std::system_category());
    }
}

void setLastModified(const std::filesystem::path& path, const Instant& time, std::error_code& error) noexcept {
    if (!fileTimeOf(time)) {
        error = std::make_error_code(std::errc::value_too_large);
        return;
    }
    // A folder opens only with backup semantics; FILE_WRITE_ATTRIBUTES is not subject to sharing,
    // so a file or folder that another program holds open still gets its time.
    ScopedNativeFile handle(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        error.assign(static_cast<int>(::GetLastError()), std::system_category());
        return;
    }
    setLastModified(handle.get(), time, error);
}

#else

namespace {
// Access time left as it is, modification time set.
void toTimes(const Instant& time, struct timespec (&times)[2]) {
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.epochSecond);
    times[1].tv_nsec = time.nano;
}
}  // namespace

void setLastModified(NativeFile file, const Instant& time, std::error_code& error) noexcept {
    struct timespec times[2];
    toTimes(time, times);
    if (::futimens(file, times) == 0) {
        error.clear();
    } else {
        error.assign(errno, std::system_category());
    }
}

void setLastModified(const std::filesystem::path& path, const Instant& time, std::error_code& error) noexcept {
    struct timespec times[2];
    toTimes(time, times);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0) {
        error.clear();
    } else {
        error.assign(errno, std::system_category());
    }
}

#endif

void setLastModified(const std::filesystem::path& path, const Instant& time) {
    std::error_code error;
    setLastModified(path, time, error);
    if (error) failedToSetLastModified(path, time, error);
}

void failedToSetLastModified(const std::filesystem::path& path, const Instant& time, const std::error_code& error) {
    if (error == std::make_error_code(std::errc::value_too_large)) {
        throw exceptions::IOException(outOfFileTimeRange(toIsoString(time)));
    }
    failOnFile("Não foi possível definir a data de modificação", path, errorText(error));
}

std::string outOfFileTimeRange(std::string_view shownTime) {
    return "Data fora do intervalo aceito pelo sistema de arquivos: " + std::string(shownTime);
}

}  // namespace atualizador::util
