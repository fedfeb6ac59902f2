#include "atualizador/views/ScaleSetting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace atualizador::views::ScaleSetting {

namespace {
std::mutex mutex;
std::optional<std::string>& setting() {
    static std::optional<std::string> value;
    return value;
}
}  // namespace

void set(const std::string& text) {
    std::lock_guard lock(mutex);
    setting() = text;
}

void clear() {
    std::lock_guard lock(mutex);
    setting().reset();
}

std::optional<std::string> get() {
    std::lock_guard lock(mutex);
    return setting();
}

std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest round-trip digits and their exponent, from the scientific form "d.ddde±x".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    size_t e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude < 1e7) {
        std::string out;
        if (exponent < 0) {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else {
            size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out = digits + std::string(intDigits - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
            }
        }
        return sign + out;
    }
    std::string mantissa = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0");
    return sign + mantissa + "E" + std::to_string(exponent);
}

std::optional<double> parseFactor(const std::string& text) {
    std::string t = text;
    double units = 1.0;
    auto endsWith = [&t](std::string_view suffix) {
        return t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith("x")) {
        t.resize(t.size() - 1);
    } else if (endsWith("dpi")) {
        t.resize(t.size() - 3);
        units = 96.0;
    } else if (endsWith("%")) {
        t.resize(t.size() - 1);
        units = 100.0;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return value / units;
}

}  // namespace atualizador::views::ScaleSetting
