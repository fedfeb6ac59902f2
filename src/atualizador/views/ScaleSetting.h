#pragma once

#include <optional>
#include <string>

namespace atualizador::views {

// The window layer's scale setting. Its text is kept as given until the window layer reads it:
// a factor ("1.5"), a percentage ("150%") or, when unset, the monitor's DPI.
namespace ScaleSetting {
inline constexpr const char* kSettingName = "ui.scale";
void set(const std::string& text);
std::optional<std::string> get();
// Back to unset (tests).
void clear();

// The shortest decimal text that reads back to the number, with at least one digit after the
// point; exponent form ("1.0E7", "1.0E-4") below 0.001 and from 10,000,000 on.
std::string numberText(double value);

// The factor a setting text stands for: "1.5" or "1.5x" (a factor), "150%" (a percentage) or
// "144dpi" (against 96 dpi). Absent for any other text and for factors that are not positive.
std::optional<double> parseFactor(const std::string& text);
}  // namespace ScaleSetting

}  // namespace atualizador::views
