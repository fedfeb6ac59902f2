#include "atualizador/core/CliConfig.h"

#include <windows.h>

#include <array>
#include <limits>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "atualizador/core/Config.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"

namespace fs = std::filesystem;
using atualizador::util::LogLevel;

namespace atualizador::core {

CliConfig::CliConfig(fs::path basePath, std::optional<std::string> zip, std::optional<std::string> exe, bool restart,
                     std::optional<LogLevel> logLevel, std::optional<double> uiScale)
    : basePath_(util::absoluteNormal(basePath)),
      zip_(zip && !util::isBlank(*zip) ? *zip : kDefaultZip),
      exe_(exe && !util::isBlank(*exe) ? *exe : kDefaultExe),
      restart_(restart),
      logLevel_(logLevel),
      uiScale_(uiScale) {
    util::ProcessProperties::set(Config::kBasePathProperty, util::pathText(basePath_));
}

CliConfig CliConfig::parse(const std::vector<std::wstring>& args) {
    enum Option { Path, Zip, Exe, Restart, Log, UiScale, Count };
    static constexpr std::array<const wchar_t*, Count> names = {L"--path", L"--zip", L"--exe",
                                                                 L"--restart", L"--log", L"--uiscale"};
    std::array<std::optional<std::wstring>, Count> texts;

    for (const std::wstring& arg : args) {
        std::wstring trimmed = util::trim(arg);
        size_t eq = trimmed.find(L'=');
        std::wstring name = trimmed, value;
        if (eq != std::wstring::npos && eq >= 1) {
            name = trimmed.substr(0, eq);
            value = trimmed.substr(eq + 1);
        }
        name = util::toLowerPtBr(name);
        std::erase(value, L'"');
        value = util::trim(value);
        for (size_t i = 0; i < names.size(); ++i) {
            if (name == names[i]) texts[i] = value;
        }
    }

    auto utf8 = [&](Option o) -> std::optional<std::string> {
        if (!texts[o]) return std::nullopt;
        return util::narrow(*texts[o]);
    };

    fs::path base;
    if (!texts[Path] || util::isBlank(*texts[Path])) {
        base = guessSelfFolderOrCwd();
    } else {
        std::string reason = util::invalidPathReason(*texts[Path]);
        if (!reason.empty()) throw std::invalid_argument(reason);
        base = fs::path(*texts[Path]);
    }
    bool restart = parseBool(utf8(Restart), false);
    auto level = parseLogLevel(utf8(Log));
    auto scale = parseUiScale(utf8(UiScale));
    return CliConfig(base, utf8(Zip), utf8(Exe), restart, level, scale);
}

fs::path CliConfig::guessSelfFolderOrCwd() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) {
            buffer.resize(n);
            fs::path self = util::absoluteNormal(fs::path(buffer));
            std::error_code ec;
            return fs::is_regular_file(self, ec) ? self.parent_path() : self;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::error_code ec;
    return util::absoluteNormal(fs::current_path(ec));
}

bool CliConfig::parseBool(const std::optional<std::string>& text, bool defaultValue) {
    if (!text) return defaultValue;
    std::string t = util::toLowerPtBr(util::trim(*text));
    for (const char* yes : {"1", "true", "yes", "sim", "y"}) if (t == yes) return true;
    for (const char* no : {"0", "false", "no", "nao", "n\xC3\xA3o", "n"}) if (t == no) return false;
    return defaultValue;
}

std::optional<LogLevel> CliConfig::parseLogLevel(const std::optional<std::string>& text) {
    if (!text || util::isBlank(*text)) return std::nullopt;
    std::string t = util::toUpperPtBr(util::trim(*text));
    for (auto [name, level] : {std::pair{"OFF", LogLevel::Off}, {"FATAL", LogLevel::Fatal}, {"ERROR", LogLevel::Error},
                               {"WARN", LogLevel::Warn}, {"INFO", LogLevel::Info}, {"DEBUG", LogLevel::Debug},
                               {"TRACE", LogLevel::Trace}, {"ALL", LogLevel::All}}) {
        if (t == name) return level;
    }
    return std::nullopt;
}

std::optional<double> CliConfig::parseUiScale(const std::optional<std::string>& text) {
    if (!text || util::isBlank(*text)) return std::nullopt;
    std::string t = util::trim(*text);
    size_t i = 0;
    double sign = 1.0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++] == '-' ? -1.0 : 1.0;
    std::string rest = t.substr(i);
    if (rest == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (rest == "Infinity") return sign * std::numeric_limits<double>::infinity();
    auto digits = [&] {
        size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return i - start;
    };
    size_t before = digits();
    size_t after = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        after = digits();
    }
    if (before + after == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    // strtod reads "." as the decimal point: the program never changes the C locale.
    return std::strtod(t.c_str(), nullptr);
}

}  // namespace atualizador::core
