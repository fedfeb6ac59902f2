#include "atualizador/views/ProcessExit.h"

#include <windows.h>

#include <cstdio>

#include "atualizador/util/Log.h"

namespace atualizador::views::ProcessExit {

namespace {
std::function<void(int)>& handler() {
    static std::function<void(int)> instance;
    return instance;
}
}  // namespace

void now(int code) {
    util::Log::flush();
    if (handler()) {
        handler()(code);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::ExitProcess(static_cast<UINT>(code));
}

void setHandlerForTesting(std::function<void(int)> h) { handler() = std::move(h); }

}  // namespace atualizador::views::ProcessExit
