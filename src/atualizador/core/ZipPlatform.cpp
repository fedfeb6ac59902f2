#include "atualizador/core/ZipPlatform.h"

#include <algorithm>
#include <system_error>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/util/Interruption.h"

#if defined(_WIN32)
#include <windows.h>

#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/WinHandles.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#endif

namespace fs = std::filesystem;
using atualizador::exceptions::IOException;

namespace atualizador::core::zipplatform {

// In C++20 u8string returns char8_t text, so the bytes are copied unchanged into a plain
// std::string that messages can be built from.
std::string pathText(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

#if defined(_WIN32)
std::string lastErrorText() { return util::win32ErrorText(::GetLastError()); }
// A system_category value is a Win32 error number here, so it gets the same text as GetLastError
// would; numbers of other categories mean something else and keep their own message.
std::string errorText(const std::error_code& ec) {
    return ec.category() == std::system_category() ? util::win32ErrorText(static_cast<unsigned long>(ec.value()))
                                                    : ec.message();
}
#else
std::string lastErrorText() { return std::strerror(errno); }
std::string errorText(const std::error_code& ec) { return ec.message(); }
#endif

// Callers pass lastErrorText() as an argument, so the error is read before this body converts or
// allocates anything that could change it.
[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::string& reason) {
    throw IOException(what + ": " + pathText(path) + " (" + reason + ")");
}

void failIfInterrupted(const char* what, const fs::path& path) {
    if (util::isInterrupted()) {
        throw IOException(std::string(what) + ": " + pathText(path),
                          std::make_exception_ptr(exceptions::InterruptedException()));
    }
}

// Closes and reports the system's verdict: the one place that needs the result of a close.
void closeChecked(ScopedNativeFile& file, const fs::path& path) {
    // An empty handle returns at once, so a second close does nothing.
    if (!file) return;
    // Released before the system call: once a close has been tried, the destructor must not try
    // the same value again, as it may by then belong to another file.
    NativeFile raw = file.release();
#if defined(_WIN32)
    if (!::CloseHandle(raw)) fail("Falha ao fechar o arquivo", path, lastErrorText());
#else
    // EINTR counts as closed: on Linux the descriptor is already gone, and a second attempt could
    // hit one that another thread has just opened.
    if (::close(raw) != 0 && errno != EINTR) fail("Falha ao fechar o arquivo", path, lastErrorText());
#endif
}

}  // namespace

#if defined(_WIN32)

// CreateFileW reports failure with this value and not with null, so a failed open leaves the
// wrapper empty.
NativeFile NativeFileTraits::invalid() noexcept { return INVALID_HANDLE_VALUE; }
void NativeFileTraits::close(NativeFile file) noexcept { ::CloseHandle(file); }

InputFile::InputFile(const fs::path& path) : path_(path) {
    // Sharing write and delete too lets the open succeed while another program holds the file open
    // for those, and lets others rename or delete it during the read.
    file_.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) fail("Não foi possível abrir o arquivo", path_, lastErrorText());
}

std::size_t InputFile::read(std::uint8_t* buffer, std::size_t size) {
    failIfInterrupted("Leitura interrompida", path_);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so a request is capped at 1 GiB and the caller gets a short
    // read. Without the cap a size of 4 GiB would be cast to 0 and look like the end of the file.
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(file_.get(), buffer, want, &got, nullptr)) fail("Falha ao ler o arquivo", path_, lastErrorText());
    return got;
}

OutputFile::OutputFile(const fs::path& path) : path_(path) {
    // OPEN_ALWAYS and then truncating, not CREATE_ALWAYS: the existing file keeps its identity and
    // attributes, and CREATE_ALWAYS refuses hidden or system files.
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) fail("Não foi possível abrir o arquivo para escrita", path_, lastErrorText());
    // OPEN_ALWAYS succeeds and still sets this error code when the file was already there, so
    // nothing that changes the last error may come in between. The file pointer is at 0 after the
    // open, which makes SetEndOfFile cut the content to nothing.
    if (::GetLastError() == ERROR_ALREADY_EXISTS && !::SetEndOfFile(file_.get())) {
        fail("Não foi possível esvaziar o arquivo", path_, lastErrorText());
    }
}

void OutputFile::write(const std::uint8_t* data, std::size_t size) {
    failIfInterrupted("Gravação interrompida", path_);
    // Goes on until the whole block is out: a request is capped at 1 GiB, so 3 GiB take at least
    // three calls.
    while (size > 0) {
        DWORD wrote = 0;
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(file_.get(), data, want, &wrote, nullptr)) fail("Falha ao gravar o arquivo", path_, lastErrorText());
        data += wrote;
        size -= wrote;
    }
}

namespace {
void setWriteTime(HANDLE handle, std::int64_t millis) {
    // FILETIME counts 100 ns ticks from 1601-01-01; SetFileTime takes it as a signed 64-bit value.
    constexpr std::int64_t kEpochTicks = 116444736000000000LL;
    // The limits are checked before the arithmetic, so that millis * 10000 + kEpochTicks cannot
    // overflow. The lower one is -11644473600000 ms, which is tick 0 in 1601.
    constexpr std::int64_t kMaxMillis = (INT64_MAX - kEpochTicks) / 10000;
    constexpr std::int64_t kMinMillis = -kEpochTicks / 10000;
    if (millis > kMaxMillis || millis < kMinMillis) {
        throw IOException("Data fora do intervalo aceito pelo sistema de arquivos: " + std::to_string(millis) + " ms");
    }
    // 0 ms gives exactly kEpochTicks and 1 ms adds 10000 ticks; FILETIME then takes the low 32
    // bits first.
    std::uint64_t ticks = static_cast<std::uint64_t>(millis * 10000 + kEpochTicks);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    if (!::SetFileTime(handle, nullptr, nullptr, &time)) throw IOException(lastErrorText());
}
}  // namespace

void OutputFile::setLastModified(std::int64_t millis) { setWriteTime(file_.get(), millis); }

void setLastModified(const fs::path& path, std::int64_t millis) {
    // A folder opens only with backup semantics; FILE_WRITE_ATTRIBUTES is not subject to sharing,
    // so a file or folder that another program holds open still gets its time.
    util::ScopedFileHandle handle(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) throw IOException(lastErrorText());
    setWriteTime(handle.get(), millis);
}

std::int64_t localTimeToMillis(const CivilTime& local) {
    SYSTEMTIME wall{static_cast<WORD>(local.year), static_cast<WORD>(local.month), 0, static_cast<WORD>(local.day),
                    static_cast<WORD>(local.hour), static_cast<WORD>(local.minute), static_cast<WORD>(local.second), 0};
    SYSTEMTIME utc{};
    // The zone's rules for that very year (daylight saving has come and gone in many zones); the
    // plain call with no zone applies this year's rules to every date.
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    TIME_ZONE_INFORMATION rules{};
    bool converted = false;
    if (::GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID &&
        ::GetTimeZoneInformationForYear(static_cast<USHORT>(local.year), &zone, &rules)) {
        converted = ::TzSpecificLocalTimeToSystemTime(&rules, &wall, &utc);
    }
    // Each fallback is coarser than the one before: the zone's current rules, then the wall clock
    // taken as if it were UTC.
    if (!converted && !::TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc)) utc = wall;
    FILETIME ft{};
    // A date that FILETIME cannot hold gives 0, which a ZipEntry counts as no time.
    if (!::SystemTimeToFileTime(&utc, &ft)) return 0;
    std::int64_t ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // The inverse of setWriteTime: the 1601 offset comes off, then 10000 ticks make one
    // millisecond.
    return (ticks - 116444736000000000LL) / 10000;
}

std::string invalidNameReason(std::string_view utf8Name) { return util::invalidPathReason(util::widen(utf8Name)); }

#else  // POSIX

// Descriptor 0 is a valid one, so "empty" has to be -1, the value that a failed open returns.
NativeFile NativeFileTraits::invalid() noexcept { return -1; }
void NativeFileTraits::close(NativeFile file) noexcept { ::close(file); }

InputFile::InputFile(const fs::path& path) : path_(path) {
    file_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file_) fail("Não foi possível abrir o arquivo", path_, lastErrorText());
    struct stat info {};
    // Opening a folder with O_RDONLY succeeds, so without this check the error would come only at
    // the first read.
    if (::fstat(file_.get(), &info) == 0 && S_ISDIR(info.st_mode)) fail("Não foi possível abrir o arquivo", path_, std::strerror(EISDIR));
}

std::size_t InputFile::read(std::uint8_t* buffer, std::size_t size) {
    failIfInterrupted("Leitura interrompida", path_);
    for (;;) {
        ssize_t got = ::read(file_.get(), buffer, size);
        // 0 is the end of the file and goes to the caller as it is; a read broken off by a signal
        // before it got data is tried again below.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) fail("Falha ao ler o arquivo", path_, lastErrorText());
    }
}

OutputFile::OutputFile(const fs::path& path) : path_(path) {
    // O_TRUNC empties an existing file in place. The mode matters only for a new file, where the
    // umask narrows it, and O_CLOEXEC keeps the descriptor out of programs started later.
    file_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file_) fail("Não foi possível abrir o arquivo para escrita", path_, lastErrorText());
}

void OutputFile::write(const std::uint8_t* data, std::size_t size) {
    failIfInterrupted("Gravação interrompida", path_);
    while (size > 0) {
        ssize_t wrote = ::write(file_.get(), data, size);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail("Falha ao gravar o arquivo", path_, lastErrorText());
        }
        // The system may accept less than offered: if it takes 4096 of 10000 bytes, the next turn
        // offers the remaining 5904.
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

namespace {
// Access time left as it is, modification time set.
void toTimes(std::int64_t millis, struct timespec (&times)[2]) {
    std::int64_t seconds = millis / 1000;
    std::int64_t rest = millis % 1000;
    // Division rounds toward zero, but tv_nsec must not be negative. -1500 ms splits into -1 s and
    // -500 ms, which becomes -2 s and 500 ms, the same instant.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest * 1000000);
}
}  // namespace

void OutputFile::setLastModified(std::int64_t millis) {
    struct timespec times[2];
    toTimes(millis, times);
    if (::futimens(file_.get(), times) != 0) throw IOException(lastErrorText());
}

void setLastModified(const fs::path& path, std::int64_t millis) {
    struct timespec times[2];
    toTimes(millis, times);
    // With flags 0 a symbolic link is followed, so the time lands on its target.
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw IOException(lastErrorText());
}

std::int64_t localTimeToMillis(const CivilTime& local) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value makes mktime work out for itself whether daylight saving applied on that
    // date; 0 would declare that it did not.
    tm.tm_isdst = -1;
    // mktime answers -1 for a time it cannot represent; the result is then -1000, which a ZipEntry
    // counts as no time.
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

std::string invalidNameReason(std::string_view utf8Name) {
    return utf8Name.find('\0') == std::string_view::npos ? std::string() : std::string("Nul character not allowed");
}

#endif

void InputFile::close() { closeChecked(file_, path_); }
void OutputFile::close() { closeChecked(file_, path_); }

void createFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) fail("Não foi possível criar a pasta", folder, errorText(ec));
    // Tests the outcome itself, so a normal return means that a folder is there. is_directory sets
    // ec anew: when it is clear, the path exists as something else or not at all, and the fixed
    // text is used.
    if (!fs::is_directory(folder, ec)) fail("Não foi possível criar a pasta", folder, ec ? errorText(ec) : "não é uma pasta");
}

}  // namespace atualizador::core::zipplatform
