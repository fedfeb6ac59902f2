#include "atualizador/util/LogConfig.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/Resources.h"
#include "atualizador/util/Text.h"

namespace atualizador::util {

std::optional<std::uint64_t> parseByteSize(const std::string& text) {
    std::string t = trim(text);
    size_t i = 0;
    std::uint64_t n = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) n = n * 10 + static_cast<unsigned>(t[i++] - '0');
    if (i == 0) return std::nullopt;
    std::string unit = toUpperPtBr(trim(t.substr(i)));
    if (unit.empty() || unit == "B") return n;
    if (unit == "KB") return n << 10;
    if (unit == "MB") return n << 20;
    if (unit == "GB") return n << 30;
    return std::nullopt;
}

std::optional<std::chrono::hours> parseAge(const std::string& text) {
    std::string t = trim(text);
    if (t.size() < 2) return std::nullopt;
    char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(t.back())));
    long n = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        n = n * 10 + (t[i] - '0');
    }
    if (unit == 'd') return std::chrono::hours(n * 24);
    if (unit == 'h') return std::chrono::hours(n);
    return std::nullopt;
}

LogConfig LogConfig::parse(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    LogConfig c;
    auto get = [&](const char* key) { auto it = values.find(key); return it == values.end() ? std::string() : it->second; };
    if (!get("root.level").empty()) c.rootLevel = get("root.level");
    c.consolePattern = get("console.pattern");
    c.fileName = get("file.name");
    c.filePattern = get("file.pattern");
    c.rolledName = get("file.rolledName");
    c.maxFileBytes = parseByteSize(get("file.maxSize")).value_or(0);
    c.cleanupGlob = get("file.cleanup");
    c.cleanupAge = parseAge(get("file.cleanupAge")).value_or(std::chrono::hours(0));
    return c;
}

LogConfig LogConfig::builtIn() {
    if (auto text = loadResource(L"LOG_PROPERTIES")) return parse(*text);
    writeConsoleLine(stderr, "[Log] configuração de log embutida ausente; usando só o console");
    LogConfig c;
    c.consolePattern = "[%d{HH:mm:ss}] [%t] %-5level %logger - %msg%n";
    return c;
}

}  // namespace atualizador::util
