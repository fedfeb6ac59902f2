#include <gtest/gtest.h>

#include <filesystem>

#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"

namespace fs = std::filesystem;
using namespace atualizador::testing;
using namespace std::chrono_literals;

namespace {

TEST(StartupTest, InvalidPathEndsWithStatusOneBeforeAnyWindow) {
    TempDir work("atualizador-e2e");
    fs::path base = work.path() / "erp";
    fs::create_directories(base);
    ProcessOptions options;
    options.workingDirectory = work.path();
    ProcessResult r = runProcess(productExe(), {L"--path=" + base.wstring() + L"\\a<b"}, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_NE(r.err.find("Exception in thread \"main\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Illegal char <<>"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(base));
    EXPECT_FALSE(fs::exists(base / "zelmari.properties"));
}

TEST(StartupTest, DebugLevelAndTheScaleLineReachTheLogFile) {
    TempDir work("atualizador-e2e");
    ProcessOptions options;
    options.workingDirectory = work.path();
    options.environment[L"ZELMARI_UI_SCALE"] = L" 150% ";
    // Nothing answers there: the run fails at once and its dialog waits to be acknowledged.
    options.environment[L"ZELMARI_API_BASE_URL"] = L"http://127.0.0.1:9/api/v1";
    options.environment[L"ZELMARI_PACKAGE_BASE_URL"] = L"http://127.0.0.1:9/pkg/";
    RunningProcess program(productExe(), {L"--log=debug", L"--uiscale=2", L"--path=" + work.path().wstring()}, options);
    HWND dialog = WindowDriver::findWindow(L"Mensagem", 60s, program.id());
    EXPECT_NE(dialog, nullptr);
    if (dialog) WindowDriver::clickButton(dialog, L"OK");
    ProcessResult r = program.finish();
    EXPECT_FALSE(r.timedOut);
    std::string log = readFile(work.path() / "logs" / "app.log");
    EXPECT_NE(log.find("INFO  [main] a.Principal - ui.scale=150%"), std::string::npos) << log;
    EXPECT_NE(log.find("DEBUG "), std::string::npos) << log;
    EXPECT_NE(r.out.find("[main] INFO  atualizador.Principal - ui.scale=150%"), std::string::npos) << r.out;
}

}  // namespace
