#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "atualizador/util/Log.h"

namespace atualizador::core {

// The parsed command line. Building one publishes the base folder as the process property
// "zelmari.atualizador.basePath"; the engine reads it from there.
class CliConfig {
public:
    CliConfig(std::filesystem::path basePath, std::optional<std::string> zip, std::optional<std::string> exe,
              bool restart, std::optional<util::LogLevel> logLevel, std::optional<double> uiScale);

    // Arguments without the program name, as Windows passes them. Fails with std::invalid_argument
    // when --path is not a valid Windows path (the property is then not set).
    static CliConfig parse(const std::vector<std::wstring>& args);
    static std::filesystem::path guessSelfFolderOrCwd();
    static bool parseBool(const std::optional<std::string>& text, bool defaultValue);
    static std::optional<util::LogLevel> parseLogLevel(const std::optional<std::string>& text);
    static std::optional<double> parseUiScale(const std::optional<std::string>& text);

    const std::filesystem::path& basePath() const { return basePath_; }
    const std::string& zip() const { return zip_; }
    const std::string& exe() const { return exe_; }
    bool restart() const { return restart_; }
    const std::optional<util::LogLevel>& logLevel() const { return logLevel_; }
    const std::optional<double>& uiScale() const { return uiScale_; }

    static constexpr const char* kDefaultZip = "Zelmari-Kesmo.zip";
    static constexpr const char* kDefaultExe = "Zelmari.exe";

private:
    std::filesystem::path basePath_;
    std::string zip_;
    std::string exe_;
    bool restart_;
    std::optional<util::LogLevel> logLevel_;
    std::optional<double> uiScale_;
};

}  // namespace atualizador::core
