#include "atualizador/util/Text.h"

#include <windows.h>

#include <vector>

namespace atualizador::util {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                  nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

template <typename Char>
static std::basic_string<Char> trimImpl(std::basic_string_view<Char> text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned>(text[e - 1]) <= 0x20) --e;
    return std::basic_string<Char>(text.substr(b, e - b));
}

std::string trim(std::string_view text) { return trimImpl(text); }
std::wstring trim(std::wstring_view text) { return trimImpl(text); }

bool isWhitespace(char32_t c) {
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D) return true;
    if (c >= 0x1C && c <= 0x20) return true;
    if (c == 0xA0 || c == 0x2007 || c == 0x202F) return false;
    // Unicode Zs, Zl and Zp.
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F ||
           c == 0x3000;
}

bool isBlank(std::wstring_view text) {
    for (wchar_t c : text) {
        if (!isWhitespace(static_cast<char32_t>(c))) return false;
    }
    return true;
}

bool isBlank(std::string_view utf8) { return isBlank(widen(utf8)); }

static std::wstring mapCase(std::wstring_view text, DWORD flags) {
    if (text.empty()) return {};
    flags |= LCMAP_LINGUISTIC_CASING;
    int n = ::LCMapStringEx(L"pt-BR", flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                            nullptr, 0);
    if (n <= 0) return std::wstring(text);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::LCMapStringEx(L"pt-BR", flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                    nullptr, 0);
    return out;
}

std::wstring toLowerPtBr(std::wstring_view text) { return mapCase(text, LCMAP_LOWERCASE); }
std::wstring toUpperPtBr(std::wstring_view text) { return mapCase(text, LCMAP_UPPERCASE); }
std::string toLowerPtBr(std::string_view utf8) { return narrow(toLowerPtBr(widen(utf8))); }
std::string toUpperPtBr(std::string_view utf8) { return narrow(toUpperPtBr(widen(utf8))); }

}  // namespace atualizador::util
