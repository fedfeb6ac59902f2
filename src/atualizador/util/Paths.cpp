#include "atualizador/util/Paths.h"

#include <system_error>

#if defined(_WIN32)
#include <cwctype>

#include "atualizador/util/Text.h"
#endif

namespace fs = std::filesystem;

namespace atualizador::util {

#if defined(_WIN32)
fs::path toPath(std::string_view utf8) { return fs::path(widen(utf8)); }
std::string pathText(const fs::path& path) { return narrow(path.wstring()); }
#else
fs::path toPath(std::string_view utf8) { return fs::path(std::string(utf8)); }
std::string pathText(const fs::path& path) { return path.string(); }
#endif

fs::path absoluteNormal(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
    fs::path normal = absolute.lexically_normal();
    // "C:\ERP\" -> "C:\ERP"; a root keeps its separator.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

#if defined(_WIN32)

std::string invalidPathReason(std::string_view utf8) { return invalidPathReason(widen(utf8)); }

std::string invalidPathReason(std::wstring_view text) {
    size_t start = 0;
    bool hasDrive = text.size() >= 2 && text[1] == L':' && std::iswalpha(text[0]);
    if (hasDrive) start = 2;
    for (size_t i = start; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < 0x20) return "Illegal char <" + std::to_string(static_cast<int>(c)) + "> at index " + std::to_string(i);
        if (c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*') {
            return "Illegal char <" + narrow(std::wstring(1, c)) + "> at index " + std::to_string(i) + ": " +
                   narrow(text);
        }
        bool endOfName = i + 1 == text.size() || text[i + 1] == L'\\' || text[i + 1] == L'/';
        if (c == L' ' && endOfName) return "Trailing char < > at index " + std::to_string(i) + ": " + narrow(text);
    }
    return {};
}

#else

std::string invalidPathReason(std::string_view utf8) {
    return utf8.find('\0') == std::string_view::npos ? std::string() : std::string("Nul character not allowed");
}

#endif

}  // namespace atualizador::util
