// The updater window's form: its components, their looks, texts and places.
#include <windows.h>
#include <commctrl.h>

#include "atualizador/views/Atualizador.h"
#include "atualizador/views/DarkTitleBar.h"
#include "atualizador/views/Fonts.h"
#include "atualizador/views/Painting.h"
#include "atualizador/views/Scale.h"
#include "atualizador/views/Theme.h"

namespace atualizador::views {

namespace {

constexpr Color kStatusBackground{15, 19, 28};
constexpr Color kHeaderText{255, 255, 255};
constexpr Color kStatusText{210, 214, 218};

const wchar_t kTitleText[] = L"Executando atualiza\u00e7\u00f5es";
// The form gives this sentence as simple rich text ("<html>" first) so that it wraps inside its
// box; here the label wraps it itself, and its text is the sentence alone.
const wchar_t kWarningText[] = L"Enquanto o atualizador estiver em execu\u00e7\u00e3o n\u00e3o o feche ou tente abrir o sistema.";
const wchar_t kFirstMessage[] = L"Verificando arquivos para instala\u00e7\u00e3o, aguarde...";
const wchar_t kFirstTimeLine[] = L"Tempo de dura\u00e7\u00e3o das tarefas";

// The update icon as the artwork script draws it for 100, 150 and 200 %.
constexpr int kUpdateIconSizes[] = {90, 135, 180};
const wchar_t* updateIconResource(int size) {
    switch (size) {
    case 135: return L"IMAGE_UPDATE_ICON_135";
    case 180: return L"IMAGE_UPDATE_ICON_180";
    default: return L"IMAGE_UPDATE_ICON";
    }
}

void place(HWND child, const Rect& r) {
    ::SetWindowPos(child, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<Image> loadImage(const wchar_t* name) {
    try {
        return Image::fromResource(name);
    } catch (...) {
        Atualizador::log.error(std::current_exception(), "Falha ao carregar imagem");
        return std::nullopt;
    }
}

}  // namespace

void Atualizador::initComponents() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    contentLook_.background = Theme::background();
    headerLook_.underlay = [this](HWND header, HDC dc) { paintHeaderBackground(header, dc); };
    statusLook_.background = kStatusBackground;

    jPanel3 = createPanel(window_, &contentLook_);
    jPanel2 = createPanel(jPanel3, &headerLook_);

    iconImage_ = loadImage(L"IMAGE_UPDATE_ICON");
    backgroundImage_ = loadImage(L"IMAGE_HEADER_BACKGROUND");
    iconLook_.imagePlace = LabelLook::ImagePlace::Centre;
    warningLook_.foreground = kHeaderText;
    warningLook_.wrap = true;
    titleLook_.foreground = kHeaderText;
    backgroundLook_.imagePlace = LabelLook::ImagePlace::TopLeft;
    jLabel6 = createLabel(jPanel2, &iconLook_, L"");
    jLabel2 = createLabel(jPanel2, &warningLook_, kWarningText);
    jLabel8 = createLabel(jPanel2, &titleLook_, kTitleText);
    jLabel5 = createLabel(jPanel2, &backgroundLook_, L"");
    // Added first lies above: the background image is beneath the other three.
    ::SetWindowPos(jLabel5, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    jPanel1 = createPanel(jPanel3, &statusLook_);
    statusTextLook_.foreground = kStatusText;
    timeLook_.foreground = kStatusText;
    timeLook_.align = LabelLook::Align::Trailing;
    jlProgressoMensagem = createLabel(jPanel1, &statusTextLook_, kFirstMessage);
    jpbProgress.create(jPanel1, ProgressLook::fromTheme(nullptr));
    jpbProgress.setIndeterminate(true);
    jlProgressoMensagem1 = createLabel(jPanel1, &timeLook_, kFirstTimeLine);
    jlProgressoPorcentagem = createLabel(jPanel1, &statusTextLook_, L"");

    ::SetWindowTextW(window_, L"Zelmari - Atualizador");
    applyDarkTitleBar(window_);
    applyScale(Scale::forWindow(window_), nullptr);
}

FormLayout::Metrics Atualizador::measure() const {
    FormLayout::Metrics m;
    m.scale = scale_;
    HDC dc = ::GetDC(window_);
    m.titleHeight = textExtent(dc, titleFont_.get(), kTitleText).cy;
    m.message = [&] {
        SIZE s = textExtent(dc, statusFont_.get(), kFirstMessage);
        return Size{s.cx, s.cy};
    }();
    m.timeHeight = textExtent(dc, statusFont_.get(), kFirstTimeLine).cy;
    ::ReleaseDC(window_, dc);
    return m;
}

void Atualizador::applyScale(double scale, const RECT* suggested) {
    const bool first = layout_.content.width == 0;
    scale_ = scale;

    // "Segoe UI Semibold" is a family of its own whose plain style is the semibold cut. Where it is
    // missing, the fallback face keeps the plain weight: a semibold fallback is wider, and the
    // title no longer fits its 230-pixel box.
    titleFont_ = Fonts::make(L"Segoe UI Semibold", 18, FW_NORMAL, scale);
    warningFont_ = Fonts::make(L"Segoe UI Symbol", 14, FW_NORMAL, scale);
    statusFont_ = Fonts::themeDefault(scale);
    ::SendMessageW(jLabel8, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.get()), FALSE);
    ::SendMessageW(jLabel2, WM_SETFONT, reinterpret_cast<WPARAM>(warningFont_.get()), FALSE);
    for (HWND label : {jlProgressoMensagem, jlProgressoMensagem1, jlProgressoPorcentagem}) {
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.get()), FALSE);
    }
    jpbProgress.setLook(ProgressLook::fromTheme(statusFont_.get()));

    if (iconImage_) {
        // From the drawing nearest to the size on the screen: the 90-pixel one scaled up has
        // blurred edges at 150 % and 200 %.
        int side = Scale::px(iconImage_->width(), scale);
        int drawn = nearestDrawnSize(kUpdateIconSizes, side);
        std::optional<Image> nearer;
        if (drawn != iconImage_->width()) nearer = loadImage(updateIconResource(drawn));
        iconBitmap_ = (nearer ? *nearer : *iconImage_).bitmap(side, side);
    }
    if (backgroundImage_) {
        backgroundBitmap_ = backgroundImage_->bitmap(Scale::px(backgroundImage_->width(), scale),
                                                     Scale::px(backgroundImage_->height(), scale));
    }
    iconLook_.image = iconBitmap_.get();
    backgroundLook_.image = backgroundBitmap_.get();

    // Packed: the content's preferred size plus the frame, never below the minimum size.
    FormLayout::Metrics m = measure();
    Size preferred = FormLayout::preferredContent(m);
    RECT frame{0, 0, preferred.width, preferred.height};
    ::AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, ::GetDpiForWindow(window_));
    Size frameExtra{(frame.right - frame.left) - preferred.width, (frame.bottom - frame.top) - preferred.height};
    Size window = FormLayout::packedWindow(preferred, frameExtra, scale);
    Size content{window.width - frameExtra.width, window.height - frameExtra.height};
    layout_ = FormLayout::layout(m, content);

    place(jPanel3, {0, 0, content.width, content.height});
    place(jPanel2, layout_.header);
    place(jLabel6, layout_.icon);
    place(jLabel2, layout_.warning);
    place(jLabel8, layout_.title);
    place(jLabel5, layout_.background);
    ::SetWindowPos(jLabel5, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    place(jPanel1, layout_.status);
    place(jlProgressoMensagem, layout_.message);
    place(jpbProgress.hwnd(), layout_.bar);
    place(jlProgressoMensagem1, layout_.time);
    place(jlProgressoPorcentagem, layout_.percent);

    int left = 0, top = 0;
    if (suggested) {
        left = suggested->left;
        top = suggested->top;
    } else if (first) {
        // Centred on the screen.
        MONITORINFO info{sizeof(info)};
        ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &info);
        left = info.rcWork.left + ((info.rcWork.right - info.rcWork.left) - window.width) / 2;
        top = info.rcWork.top + ((info.rcWork.bottom - info.rcWork.top) - window.height) / 2;
    } else {
        RECT now{};
        ::GetWindowRect(window_, &now);
        left = now.left;
        top = now.top;
    }
    ::SetWindowPos(window_, nullptr, left, top, window.width, window.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

void Atualizador::paintHeaderBackground(HWND, HDC dc) const {
    // jLabel5's image, anchored at its top-left corner; the header clips it to its 120 pixels.
    if (backgroundBitmap_) drawBitmap(dc, backgroundBitmap_.get(), layout_.background.x, layout_.background.y);
}

}  // namespace atualizador::views
