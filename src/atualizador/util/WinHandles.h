#pragma once

#include <windows.h>

#include "atualizador/util/Handle.h"

namespace atualizador::util {

struct KernelHandleTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
// CreateFile answers INVALID_HANDLE_VALUE instead of null.
struct FileHandleTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::FindClose(h); }
};

using ScopedHandle = ScopedGeneric<HANDLE, KernelHandleTraits>;
using ScopedFileHandle = ScopedGeneric<HANDLE, FileHandleTraits>;
using ScopedFindHandle = ScopedGeneric<HANDLE, FindHandleTraits>;

}  // namespace atualizador::util
