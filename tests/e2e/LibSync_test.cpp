// Stage 1 as its users meet it: build/atualizador.exe against the sample update server, with
// listing rows and library folders that plain jar names do not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "atualizador/util/Paths.h"
#include "atualizador/util/Text.h"
#include "support/Process.h"
#include "support/ProgramRun.h"
#include "support/SampleInstallation.h"

namespace {

using namespace atualizador::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// What follows `prefix` on each console line that holds it.
std::vector<std::string> after(const std::string& console, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t at = console.find(prefix); at != std::string::npos; at = console.find(prefix, at + 1)) {
        size_t start = at + prefix.size();
        out.push_back(console.substr(start, console.find_first_of("\r\n", start) - start));
    }
    return out;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(atualizador::util::pathText(item.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void expectSuccess(const ProcessResult& r, const std::vector<std::string>& dialogs, const SampleInstallation& install) {
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(after(r.out, "Valida\u00e7\u00e3o conclu\u00edda com sucesso.").size(), 1u) << r.out;
    EXPECT_NE(readFile(install.base() / L"zelmari.properties").find("\nzelmari.updated=true\n"), std::string::npos);
}

// A row naming a folder of lib and a row without a name (lib itself) are compared by the size
// that Windows reports for a folder, 0, in stage 1 as in stage 3.
TEST(LibSyncTest, FolderRowsAndANamelessRowLetTheRunSucceed) {
    SampleInstallation install;
    fs::create_directories(install.base() / L"lib" / L"ext");
    json rows = json::array({{{"name", "a.jar"}, {"size", 3000}},
                             {{"name", "b.jar"}, {"size", 5000}},
                             {{"name", "c.jar"}, {"size", 1000}},
                             {{"name", "ext"}, {"size", 0}},
                             {{"size", 0}}});
    install.server().control(
        {{"rules", {{{"path", "/api/v1/ftp/folder"}, {"repeat", true}, {"responses", {{{"body", rows.dump()}}}}}}}});

    RunningProcess program(productExe(), install.arguments(false), install.options());
    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    expectSuccess(r, dialogs, install);
    EXPECT_EQ(namesIn(install.base() / L"lib"), (std::vector<std::string>{"a.jar", "b.jar", "c.jar", "ext"}));
    EXPECT_TRUE(fs::is_directory(install.base() / L"lib" / L"ext"));
    EXPECT_EQ(fs::file_size(install.base() / L"lib" / L"b.jar"), 5000u);
    EXPECT_TRUE(after(r.out, "Lib pendente ou divergente: ext").empty()) << r.out;
}

// Lib.jar on disk and lib.jar listed are one file on Windows: it gets the listed bytes and stays.
TEST(LibSyncTest, AJarListedInAnotherLetterCaseIsUpdatedAndKept) {
    SampleInstallation install;
    writeFile(install.base() / L"lib" / L"Lib.jar", SampleInstallation::bytes(10, 'x'));
    writeFile(install.serverRoot() / L"sistema" / L"lib" / L"lib.jar", SampleInstallation::bytes(2000, 'L'));

    RunningProcess program(productExe(), install.arguments(false), install.options());
    std::vector<std::string> dialogs;
    ProcessResult r = runAnswering(program, dialogs);
    expectSuccess(r, dialogs, install);
    std::vector<std::string> names = namesIn(install.base() / L"lib");
    EXPECT_EQ(names.size(), 4u) << ::testing::PrintToString(names);  // a.jar, b.jar, c.jar and one lib.jar
    auto jar = std::find_if(names.begin(), names.end(),
                            [](const std::string& n) { return atualizador::util::toLowerPtBr(n) == "lib.jar"; });
    ASSERT_NE(jar, names.end()) << ::testing::PrintToString(names);
    EXPECT_EQ(readFile(install.base() / L"lib" / atualizador::util::toPath(*jar)), SampleInstallation::bytes(2000, 'L'));
    // The unlisted jar goes; the one of the listed name stays.
    EXPECT_EQ(after(r.out, "Removendo lib obsoleta: "), std::vector<std::string>{"velha.jar"}) << r.out;
}

}  // namespace
