#include "atualizador/views/Fonts.h"

#include "atualizador/util/Text.h"
#include "atualizador/views/Scale.h"
#include "atualizador/views/Theme.h"

namespace atualizador::views {

namespace Fonts {

namespace {
int CALLBACK foundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}
}  // namespace

bool isInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, LF_FACESIZE - 1);
    HDC screen = ::GetDC(nullptr);
    bool found = false;
    ::EnumFontFamiliesExW(screen, &query, foundFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

std::wstring resolveFace(const std::wstring& face) {
    if (isInstalled(face)) return face;
    if (isInstalled(L"Segoe UI")) return L"Segoe UI";
    NONCLIENTMETRICSW metrics{sizeof(metrics)};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return metrics.lfMessageFont.lfFaceName;
    }
    return L"Tahoma";
}

ScopedFont make(const std::wstring& face, double emSize, int weight, double scale) {
    LOGFONTW font{};
    font.lfHeight = -Scale::px(emSize, scale);  // negative: the em size, not the cell height
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    resolveFace(face).copy(font.lfFaceName, LF_FACESIZE - 1);
    return ScopedFont(::CreateFontIndirectW(&font));
}

ScopedFont themeDefault(double scale) {
    std::wstring face = util::widen(Theme::text("defaultFont.family"));
    return make(face, Theme::integer("defaultFont.size"), FW_NORMAL, scale);
}

}  // namespace Fonts

SIZE textExtent(HDC dc, HFONT font, const std::wstring& text) {
    SelectObjectScope select(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    SIZE size{0, metrics.tmHeight};
    if (!text.empty()) {
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        size.cx = r.right - r.left;
    }
    return size;
}

int wrappedTextHeight(HDC dc, HFONT font, const std::wstring& text, int width) {
    SelectObjectScope select(dc, font);
    RECT r{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return r.bottom - r.top;
}

}  // namespace atualizador::views
