#include "atualizador/util/PathContainment.h"

#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {

using Char = fs::path::value_type;
using Text = std::basic_string_view<Char>;

Char asciiUpper(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c; }

bool equalsUpper(Text text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (asciiUpper(text[i]) != static_cast<Char>(upper[i])) return false;
    }
    return true;
}

// 1-9, or the superscript ¹, ² or ³ (U+00B9, U+00B2, U+00B3; two bytes each in the host's UTF-8).
bool isPortDigit(Text digit) {
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
#if defined(_WIN32)
    return digit.size() == 1 && (digit[0] == 0xB9 || digit[0] == 0xB2 || digit[0] == 0xB3);
#else
    return digit.size() == 2 && static_cast<unsigned char>(digit[0]) == 0xC2 &&
           (static_cast<unsigned char>(digit[1]) == 0xB9 || static_cast<unsigned char>(digit[1]) == 0xB2 ||
            static_cast<unsigned char>(digit[1]) == 0xB3);
#endif
}

bool isSeparator(Char c) { return c == '/' || c == '\\'; }

// \\server\share\...: GCC 12's std::filesystem reads the two leading separators as one root
// directory, which would make the share the same place as \server\share on the current drive.
bool isUnc(const fs::path& path) {
    const auto& text = path.native();
    return text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]);
}

}  // namespace

bool sameName(const fs::path& a, const fs::path& b) {
#if defined(_WIN32)
    std::wstring x = a.native(), y = b.native();
    for (auto* text : {&x, &y}) {
        for (wchar_t& c : *text) c = isSeparator(c) ? L'\\' : c;
    }
    return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
#else
    return a.native() == b.native();
#endif
}

bool isDeviceName(const fs::path& name) {
    Text base = name.native();
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (equalsUpper(base, device)) return true;
    }
    return base.size() > 3 && (equalsUpper(base.substr(0, 3), "COM") || equalsUpper(base.substr(0, 3), "LPT")) &&
           isPortDigit(base.substr(3));
}

Placement placementIn(const fs::path& folder, const fs::path& path) {
    if (isUnc(folder) != isUnc(path)) return Placement::Outside;
    auto p = path.begin();
    for (const fs::path& component : folder) {
        // A trailing separator gives an empty last component; it adds nothing to compare.
        if (component.empty()) continue;
        if (p == path.end() || !sameName(*p, component)) return Placement::Outside;
        ++p;
    }
    Placement placement = Placement::Folder;
    for (; p != path.end(); ++p) {
        const fs::path::string_type& name = p->native();
        if (name.empty() || name == fs::path::string_type(1, '.')) continue;
        if (name == fs::path::string_type(2, '.')) return Placement::Outside;
        if (name.find(':') != fs::path::string_type::npos) return Placement::Stream;
        if (isDeviceName(*p)) return Placement::Device;
        placement = Placement::Inside;
    }
    return placement;
}

}  // namespace atualizador::util
