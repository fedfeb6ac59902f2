#include "atualizador/views/Theme.h"

#include <cstdio>
#include <mutex>
#include <sstream>

#include "atualizador/util/Resources.h"
#include "atualizador/util/Text.h"

namespace atualizador::views::Theme {

namespace {
std::mutex mutex;
std::vector<std::wstring>& sheets() {
    static std::vector<std::wstring> names;
    return names;
}
std::map<std::string, std::string>& values() {
    static std::map<std::string, std::string> map;
    return map;
}
}  // namespace

std::map<std::string, std::string> parseSheet(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string t = util::trim(line);
        if (t.empty() || t[0] == '#' || t[0] == '!') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        out[util::trim(t.substr(0, eq))] = util::trim(t.substr(eq + 1));
    }
    return out;
}

void registerSheets() {
    std::lock_guard lock(mutex);
    sheets() = {L"TEMA_BASE", L"TEMA_DARK"};
}

void install() {
    std::lock_guard lock(mutex);
    values().clear();
    for (const std::wstring& name : sheets()) {
        auto text = util::loadResource(name.c_str());
        if (!text) {
            std::fprintf(stderr, "[Theme] folha de tema ausente: %s\n", util::narrow(name).c_str());
            continue;
        }
        for (auto& [key, v] : parseSheet(*text)) values()[key] = v;
    }
}

std::optional<std::string> value(const std::string& key) {
    std::lock_guard lock(mutex);
    auto it = values().find(key);
    if (it == values().end()) return std::nullopt;
    return it->second;
}

}  // namespace atualizador::views::Theme
