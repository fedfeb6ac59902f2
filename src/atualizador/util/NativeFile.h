#pragma once

#include <cstdint>

#include "atualizador/util/Handle.h"

// The system's handle of an open file: a HANDLE on Windows, a file descriptor on the host build of
// the package extraction (fuzzing, benchmarks). This header stays free of <windows.h>.
namespace atualizador::util {

#if defined(_WIN32)
using NativeFile = void*;  // HANDLE
#else
using NativeFile = int;
#endif

// CreateFileW fails with INVALID_HANDLE_VALUE (-1), not null; open() with -1.
struct NativeFileTraits {
#if defined(_WIN32)
    static NativeFile invalid() noexcept { return reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1)); }
#else
    static NativeFile invalid() noexcept { return -1; }
#endif
    static void close(NativeFile file) noexcept;
};
using ScopedNativeFile = ScopedGeneric<NativeFile, NativeFileTraits>;

// Closes the file and says whether the system took the close without an error, the error then
// left for lastErrorText (util/IOFailure.h). The one place that needs the close's result is a
// written file: the close is the last word on whether its data reached the disk.
[[nodiscard]] bool closeReporting(ScopedNativeFile& file) noexcept;

}  // namespace atualizador::util
