#pragma once

#include <windows.h>
#include <winhttp.h>

#include "atualizador/util/Handle.h"

namespace atualizador::remote {

struct HInternetTraits {
    static HINTERNET invalid() noexcept { return nullptr; }
    static void close(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }
};

// A session, connection or request handle of WinHTTP.
using ScopedHInternet = util::ScopedGeneric<HINTERNET, HInternetTraits>;

}  // namespace atualizador::remote
