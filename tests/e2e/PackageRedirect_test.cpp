// build/atualizador.exe against a package host that redirects the package's URL to a mirror.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Process.h"
#include "support/SampleInstallation.h"

namespace {

using namespace atualizador::testing;
namespace fs = std::filesystem;

size_t packageDownloads(SampleInstallation& install) {
    return countRequests(install.server().requests(true), "/api/v1/ftp/download", "filePath=sistema%2FZelmari-Kesmo.zip");
}

// The host answers the package's URL with two redirects (an absolute path, then a relative one) to
// the same package under /pkg/sistema/: the first run downloads it and takes the mirror's time, so
// the second run finds it up to date and does not download it again.
TEST(PackageRedirectTest, SecondRunSkipsTheDownload) {
    SampleInstallation install;
    install.server().control(
        {{"rules",
          {{{"path", "/pkg/Zelmari-Kesmo.zip"}, {"responses", {{{"redirect", "/pkg/cdn/Zelmari-Kesmo.zip"}, {"status", 301}}}}, {"repeat", true}},
           {{"path", "/pkg/cdn/Zelmari-Kesmo.zip"}, {"responses", {{{"redirect", "../sistema/Zelmari-Kesmo.zip"}}}}, {"repeat", true}}}}});
    const fs::path package = install.base() / L"Zelmari-Kesmo.zip";

    ProcessResult first = runProcess(productExe(), install.arguments(false), install.options());
    ASSERT_FALSE(first.timedOut) << first.out << first.err;
    EXPECT_EQ(first.exitCode, 0u);
    EXPECT_EQ(packageDownloads(install), 1u);
    EXPECT_EQ(fs::file_size(package), fs::file_size(install.serverRoot() / L"sistema" / L"Zelmari-Kesmo.zip"));
    EXPECT_NE(first.out.find("Processo de atualização finalizado com sucesso."), std::string::npos) << first.out;
    const auto downloadedAt = fs::last_write_time(package);

    ProcessResult second = runProcess(productExe(), install.arguments(false), install.options());
    ASSERT_FALSE(second.timedOut) << second.out << second.err;
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(packageDownloads(install), 1u) << "downloaded again";
    EXPECT_NE(second.out.find("Pacote já atualizado, download pulado."), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("forçando download"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("Processo de atualização finalizado com sucesso."), std::string::npos) << second.out;
    EXPECT_EQ(fs::last_write_time(package), downloadedAt);

    // Each run's check reached the final answer.
    EXPECT_EQ(countRequests(install.server().requests(true), "/pkg/sistema/Zelmari-Kesmo.zip"), 2u);
}

}  // namespace
