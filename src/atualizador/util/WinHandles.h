#pragma once

#include <windows.h>

#include "atualizador/util/Handle.h"
#include "atualizador/util/NativeFile.h"

namespace atualizador::util {

struct KernelHandleTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::FindClose(h); }
};

using ScopedHandle = ScopedGeneric<HANDLE, KernelHandleTraits>;
// CreateFileW's handles, which fail as INVALID_HANDLE_VALUE instead of null.
using ScopedFileHandle = ScopedNativeFile;
using ScopedFindHandle = ScopedGeneric<HANDLE, FindHandleTraits>;

}  // namespace atualizador::util
