#include "atualizador/util/NativeFile.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace atualizador::util {

#if defined(_WIN32)

void NativeFileTraits::close(NativeFile file) noexcept { ::CloseHandle(file); }

bool closeReporting(ScopedNativeFile& file) noexcept { return !file || ::CloseHandle(file.release()); }

#else

void NativeFileTraits::close(NativeFile file) noexcept { ::close(file); }

// After EINTR the descriptor is closed all the same (Linux); trying again could close another.
bool closeReporting(ScopedNativeFile& file) noexcept { return !file || ::close(file.release()) == 0 || errno == EINTR; }

#endif

}  // namespace atualizador::util
