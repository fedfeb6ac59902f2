#include "support/SampleInstallation.h"

#include <chrono>

#include "atualizador/util/Text.h"
#include "support/ErpStandIn.h"
#include "support/ZipWriter.h"

namespace fs = std::filesystem;

namespace atualizador::testing {

std::string SampleInstallation::bytes(size_t count, char fill) { return std::string(count, fill); }

SampleInstallation::SampleInstallation(const std::vector<std::pair<std::string, std::string>>& extraEntries)
    : work_("atualizador-e2e") {
    base_ = work_.path() / L"erp";
    serverRoot_ = work_.path() / L"servidor";
    fs::create_directories(base_ / L"lib");
    fs::create_directories(serverRoot_ / L"sistema" / L"lib");

    writeFile(serverRoot_ / L"sistema" / L"lib" / L"a.jar", bytes(3000, 'a'));
    writeFile(serverRoot_ / L"sistema" / L"lib" / L"b.jar", bytes(5000, 'b'));
    writeFile(serverRoot_ / L"sistema" / L"lib" / L"c.jar", bytes(1000, 'c'));
    writeFile(base_ / L"lib" / L"a.jar", bytes(10, 'x'));
    writeFile(base_ / L"lib" / L"c.jar", bytes(1000, 'c'));
    writeFile(base_ / L"lib" / L"velha.jar", bytes(700, 'v'));

    std::vector<std::pair<std::string, std::string>> entries{
        {"Zelmari.exe", readFile(erpStandIn())},
        {"config/", ""},
        {"config/leia-me.txt", "Zelmari ERP\n"},
    };
    entries.insert(entries.end(), extraEntries.begin(), extraEntries.end());
    writeZip(serverRoot_ / L"sistema" / L"Zelmari-Kesmo.zip", entries);
    fs::copy_file(serverRoot_ / L"sistema" / L"Zelmari-Kesmo.zip", serverRoot_ / L"Zelmari-Kesmo.zip");

    writeFile(base_ / L"Zelmari-Kesmo.zip", "pacote velho");
    auto twoDaysAgo = fs::last_write_time(serverRoot_ / L"Zelmari-Kesmo.zip") - std::chrono::hours(48);
    fs::last_write_time(base_ / L"Zelmari-Kesmo.zip", twoDaysAgo);

    server_ = std::make_unique<UpdateServer>(serverRoot_);
}

std::vector<std::wstring> SampleInstallation::arguments(bool restart) const {
    return {L"--path=" + base_.wstring(), L"--zip=Zelmari-Kesmo.zip", L"--exe=Zelmari.exe",
            std::wstring(L"--restart=") + (restart ? L"true" : L"false")};
}

ProcessOptions SampleInstallation::options() const {
    ProcessOptions o;
    o.workingDirectory = work_.path();
    o.environment[L"ZELMARI_API_BASE_URL"] = util::widen(server_->apiBaseUrl());
    o.environment[L"ZELMARI_PACKAGE_BASE_URL"] = util::widen(server_->packageBaseUrl());
    o.removeEnvironment = {L"ZELMARI_UI_SCALE"};
    o.timeout = std::chrono::milliseconds(120000);
    return o;
}

}  // namespace atualizador::testing
