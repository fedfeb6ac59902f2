#include "atualizador/util/SystemMessage.h"

#include <windows.h>

#include "atualizador/util/Text.h"

namespace atualizador::util {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string resolveInserts(std::string_view message, std::string_view insert) {
    std::string out;
    size_t i = 0;
    while (i < message.size()) {
        char c = message[i];
        if (c != '%' || i + 1 == message.size()) {
            out += c;
            ++i;
            continue;
        }
        if (message[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (!isDigit(message[i + 1]) || message[i + 1] == '0') {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 2;
        if (end < message.size() && isDigit(message[end])) ++end;
        if (end < message.size() && message[end] == '!') {
            size_t close = message.find('!', end + 1);
            if (close != std::string_view::npos) end = close + 1;
        }
        if (!insert.empty()) {
            out += insert;
        } else if (!out.empty() && out.back() == ' ') {
            out.pop_back();
        } else if (end < message.size() && message[end] == ' ') {
            ++end;
        }
        i = end;
    }
    return out;
}

std::string systemMessage(unsigned long code, std::string_view insert, const wchar_t* module) {
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE source = module ? ::GetModuleHandleW(module) : nullptr;
    if (source) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    wchar_t* buffer = nullptr;
    DWORD n = ::FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    return trim(resolveInserts(narrow(text), insert));
}

std::string win32ErrorText(unsigned long code, std::string_view insert) {
    std::string text = systemMessage(code, insert);
    if (text.empty()) return "erro " + std::to_string(code);
    return text + " (" + std::to_string(code) + ")";
}

}  // namespace atualizador::util
