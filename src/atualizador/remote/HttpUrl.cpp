#include "atualizador/remote/HttpUrl.h"

#include <windows.h>
#include <winhttp.h>

#include <stdexcept>

#include "atualizador/util/Text.h"

namespace atualizador::remote {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// What RFC 3986 does not allow anywhere in a URI: blanks, controls, "<>\"{}|\\^`", and a "%"
// without two hex digits. WinHTTP would send some of them as they are.
std::string uriSyntaxProblem(const std::string& url) {
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '{' || c == '}' || c == '|' ||
            c == '\\' || c == '^' || c == '`') {
            return "caractere ilegal na posição " + std::to_string(i);
        }
        if (c == '%' && !(i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]))) {
            return "escape inválido na posição " + std::to_string(i);
        }
    }
    return {};
}

// "localhost" and 127.0.0.0/8.
bool isLoopback(const std::wstring& host) {
    if (host == L"localhost") return true;
    if (host.rfind(L"127.", 0) != 0) return false;
    int dots = 0;
    for (wchar_t c : host) {
        if (c == L'.') {
            ++dots;
        } else if (c < L'0' || c > L'9') {
            return false;
        }
    }
    return dots == 3;
}

}  // namespace

HttpUrl HttpUrl::parse(const std::string& url) {
    if (url.empty()) throw std::invalid_argument("URL vazia");
    if (std::string problem = uriSyntaxProblem(url); !problem.empty()) {
        throw std::invalid_argument("URL inválida (" + problem + "): " + url);
    }
    std::wstring wide = util::widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
        DWORD error = ::GetLastError();
        if (error == ERROR_WINHTTP_UNRECOGNIZED_SCHEME) throw std::invalid_argument("URL sem esquema http ou https: " + url);
        throw std::invalid_argument("URL inválida: " + url);
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        throw std::invalid_argument("URL sem esquema http ou https: " + url);
    }
    HttpUrl out;
    out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    if (out.host.empty()) throw std::invalid_argument("URL sem host: " + url);
    // What comes from the update API ends up executed (libraries, the package), so it is fetched
    // over TLS; plain http only reaches this machine itself (tests, demonstrations).
    if (!out.secure && !isLoopback(out.host)) {
        throw std::invalid_argument("URL http só é aceita para o próprio computador; use https: " + url);
    }
    out.port = parts.nPort;
    out.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (out.pathAndQuery.empty() || out.pathAndQuery[0] != L'/') out.pathAndQuery.insert(0, L"/");
    return out;
}

}  // namespace atualizador::remote
