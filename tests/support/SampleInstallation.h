#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace atualizador::testing {

// An ERP installation that is behind the sample update server, in a temporary folder:
//   server  sistema/lib: a.jar (3000 B), b.jar (5000 B), c.jar (1000 B)
//           sistema/Zelmari-Kesmo.zip and Zelmari-Kesmo.zip (the package host's copy): the
//           stand-in ERP as Zelmari.exe, config/leia-me.txt, plus `extraEntries`
//   base    lib/a.jar (10 B: differs), lib/c.jar (as on the server), lib/velha.jar (obsolete),
//           an old Zelmari-Kesmo.zip (two days older than the server's)
// The program runs in `work` (its logs go to work/logs) against the server on loopback.
class SampleInstallation {
public:
    explicit SampleInstallation(const std::vector<std::pair<std::string, std::string>>& extraEntries = {});

    const std::filesystem::path& work() const { return work_.path(); }
    const std::filesystem::path& base() const { return base_; }
    const std::filesystem::path& serverRoot() const { return serverRoot_; }
    UpdateServer& server() { return *server_; }

    std::vector<std::wstring> arguments(bool restart = true) const;
    ProcessOptions options() const;

    static std::string bytes(size_t count, char fill);

private:
    TempDir work_;
    std::filesystem::path base_, serverRoot_;
    std::unique_ptr<UpdateServer> server_;
};

}  // namespace atualizador::testing
