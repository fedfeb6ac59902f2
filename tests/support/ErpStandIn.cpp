#include "support/ErpStandIn.h"

#include <system_error>
#include <thread>

#include "atualizador/util/Text.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace atualizador::testing {

fs::path erpStandIn() { return fs::path(util::widen(ATUALIZADOR_HELPERS_DIR)) / L"erp_standin.exe"; }

std::string erpStandInRecord(const fs::path& exe, std::chrono::milliseconds timeout) {
    fs::path record = exe;
    record += L".ran";
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::error_code ec;
    for (;;) {
        // The stand-in writes its record under another name and renames it; a record is whole
        // with its argc line.
        if (fs::exists(record, ec)) {
            std::string text = readFile(record);
            if (text.find("argc=") != std::string::npos && text.back() == '\n') return text;
        }
        if (std::chrono::steady_clock::now() >= deadline) return fs::exists(record, ec) ? readFile(record) : "";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace atualizador::testing
