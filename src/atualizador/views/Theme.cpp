#include "atualizador/views/Theme.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "atualizador/util/ConsoleLine.h"
#include "atualizador/util/Resources.h"
#include "atualizador/util/Text.h"

namespace atualizador::views {

Color Color::over(const Color& background) const {
    auto mix = [this](std::uint8_t front, std::uint8_t back) {
        return static_cast<std::uint8_t>(std::lround((front * a + back * (255 - a)) / 255.0));
    };
    return {mix(r, background.r), mix(g, background.g), mix(b, background.b), 255};
}

namespace Theme {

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

std::optional<int> parseInt(std::string_view text) {
    std::string t = util::trim(text);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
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

std::optional<Color> parseColor(const std::string& text) {
    std::string t = util::trim(text);
    if (!t.empty() && t[0] == '#') {
        if (t.size() != 7 && t.size() != 9) return std::nullopt;
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i * 2 + 1 < t.size(); ++i) {
            unsigned v = 0;
            auto [end, ec] = std::from_chars(t.data() + 1 + i * 2, t.data() + 3 + i * 2, v, 16);
            if (ec != std::errc() || end != t.data() + 3 + i * 2) return std::nullopt;
            bytes[i] = static_cast<std::uint8_t>(v);
        }
        return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    auto parts = splitCommas(t);
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    int channel[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < parts.size(); ++i) {
        auto v = parseInt(parts[i]);
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        channel[i] = *v;
    }
    return Color{static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                 static_cast<std::uint8_t>(channel[2]), static_cast<std::uint8_t>(channel[3])};
}

std::optional<Insets> parseInsets(const std::string& text) {
    auto parts = splitCommas(text);
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (size_t i = 0; i < 4; ++i) {
        auto n = parseInt(parts[i]);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    return Insets{v[0], v[1], v[2], v[3]};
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
            util::writeConsoleLine(stderr, "[Theme] folha de tema ausente: " + util::narrow(name));
            continue;
        }
        for (auto& [key, v] : parseSheet(*text)) values()[key] = v;
    }
}

std::optional<std::string> value(const std::string& key) {
    std::lock_guard lock(mutex);
    std::string name = key;
    // A few levels of "$reference"; a loop in the sheets ends as "no value".
    for (int depth = 0; depth < 8; ++depth) {
        auto it = values().find(name);
        if (it == values().end()) return std::nullopt;
        if (it->second.empty() || it->second[0] != '$') return it->second;
        name = it->second.substr(1);
    }
    return std::nullopt;
}

Color color(const std::string& key, Color fallback) {
    auto v = value(key);
    auto c = v ? parseColor(*v) : std::nullopt;
    return c.value_or(fallback);
}

int integer(const std::string& key, int fallback) {
    auto v = value(key);
    auto n = v ? parseInt(*v) : std::nullopt;
    return n.value_or(fallback);
}

Insets insets(const std::string& key, Insets fallback) {
    auto v = value(key);
    auto i = v ? parseInsets(*v) : std::nullopt;
    return i.value_or(fallback);
}

std::string text(const std::string& key, const std::string& fallback) { return value(key).value_or(fallback); }

Color background() { return color("Panel.background"); }

}  // namespace Theme
}  // namespace atualizador::views
