#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "atualizador/Principal.h"
#include "atualizador/exceptions/Failure.h"
#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/Log.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/ThreadName.h"
#include "atualizador/views/GuiThread.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace atualizador;
    util::setCurrentThreadName("main");
    // The C runtime has split the command line by its own rules; the program name comes first.
    std::vector<std::wstring> args;
    for (int i = 1; i < __argc; ++i) args.emplace_back(__wargv[i]);
    try {
        Principal::main(args);
    } catch (...) {
        util::writeConsoleLine(stderr,
                               "Exception in thread \"main\" " + exceptions::describeChain(std::current_exception()));
        util::Log::flush();
        return 1;
    }
    // From here on this thread is the GUI thread.
    return views::GuiThread::run();
}
