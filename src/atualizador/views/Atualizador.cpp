#include "atualizador/views/Atualizador.h"

#include <windowsx.h>

#include "atualizador/util/Text.h"
#include "atualizador/views/DarkTitleBar.h"
#include "atualizador/views/Dialogs.h"
#include "atualizador/views/GuiThread.h"
#include "atualizador/views/Painting.h"
#include "atualizador/views/ProcessExit.h"
#include "atualizador/views/Scale.h"

namespace atualizador::views {

util::Logger& Atualizador::log = util::Logger::get("atualizador.views.Atualizador");
Point Atualizador::point{0, 0};
HWND Atualizador::jlProgressoMensagem = nullptr;
ProgressBar Atualizador::jpbProgress;
HWND Atualizador::jlProgressoMensagem1 = nullptr;
HWND Atualizador::jlProgressoPorcentagem = nullptr;

namespace {
constexpr wchar_t kWindowClass[] = L"AtualizadorWindow";
}  // namespace

Atualizador::Atualizador(const core::CliConfig& cfg, const VersionSource& versao, util::ErpProp* props,
                         EngineFactory engine)
    : props_(props), engine_(std::move(engine)) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    ::RegisterClassExW(&wc);
    window_ = ::CreateWindowExW(0, kWindowClass, L"", kWindowStyle, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, this);

    initComponents();

    log.info("Inicializando Atualizador com configurações: ZIP={}, EXE={}, RESTART={}", cfg.zip(), cfg.exe(),
             cfg.restart() ? "true" : "false");
    ::SetWindowTextW(window_, util::widen("Zelmari - Atualizador " + versao()).c_str());
    log.info("Versão do atualizador: {}", versao());

    // The window's icon from the 90 x 90 image, at the sizes the system asks for.
    if (iconImage_) {
        UINT dpi = ::GetDpiForWindow(window_);
        bigIcon_ = iconImage_->icon(::GetSystemMetricsForDpi(SM_CXICON, dpi));
        smallIcon_ = iconImage_->icon(::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
        ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
        ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    }

    ZIP = cfg.zip();
    EXE = cfg.exe();
    RESTART = cfg.restart();
    stage = std::make_unique<core::StageProgress>(jpbProgress, timeLabel_, GuiThread::post);
    worker = std::make_unique<ExecutaEtapas>(*this);
}

Atualizador::~Atualizador() {
    worker.reset();
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    jlProgressoMensagem = jlProgressoMensagem1 = jlProgressoPorcentagem = nullptr;
}

void Atualizador::setVisible(bool visible) {
    ::ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
    if (!visible) return;
    ::UpdateWindow(window_);
    if (!opened_) {
        opened_ = true;
        formWindowOpened();
    }
}

void Atualizador::formWindowOpened() { worker->execute(); }

void Atualizador::sair() {
    // A second request while the confirmation is open is not a new request: the window is
    // disabled by the dialog, as the system's own modal loops treat it.
    if (confirming_) return;
    log.info("Solicitação para fechar o atualizador recebida.");
    confirming_ = true;
    bool yes = Dialogs::confirm(window_, "Deseja realmente fechar o atualizador?", "Fechar atualizador",
                                Dialogs::Icon::Warning);
    confirming_ = false;
    if (!yes) {
        log.info("Cancelado o fechamento do atualizador.");
        return;
    }
    log.info("Fechando o atualizador...");
    if (worker && !worker->isCancelled() && !worker->isDone()) {
        log.info("Cancelando tarefas em andamento...");
        // On the GUI thread the completion step runs inside this call and ends the process.
        worker->cancel(true);
    }
    ProcessExit::now(0);
}

void Atualizador::setMensagem(const std::string& msg) {
    log.debug("Atualizando mensagem de progresso: {}", msg);
    GuiThread::post([msg] {
        if (jlProgressoMensagem) ::SetWindowTextW(jlProgressoMensagem, util::widen(msg).c_str());
    });
}

void Atualizador::TimeLabel::setText(const std::string& text) {
    if (!jlProgressoMensagem1 || shown_ == text) return;
    shown_ = text;
    ::SetWindowTextW(jlProgressoMensagem1, util::widen(text).c_str());
}

Point Atualizador::pointerInWindow() const {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT frame{};
    ::GetWindowRect(window_, &frame);
    return {cursor.x - frame.left, cursor.y - frame.top};
}

LRESULT CALLBACK Atualizador::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Atualizador*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = hwnd;
    }
    auto* self = reinterpret_cast<Atualizador*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) return self->handle(message, wParam, lParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Atualizador::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The close button, the system menu and Alt+F4 all come here; the window never closes
        // by itself.
        sair();
        return 0;
    case WM_LBUTTONDOWN:
        point = pointerInWindow();
        dragging_ = true;
        ::SetCapture(window_);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_ && (wParam & MK_LBUTTON)) {
            RECT frame{};
            ::GetWindowRect(window_, &frame);
            Point target = FormLayout::dragTarget({frame.left, frame.top}, pointerInWindow(), point);
            ::SetWindowPos(window_, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (dragging_) {
            dragging_ = false;
            if (message == WM_LBUTTONUP) ::ReleaseCapture();
        }
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        ::GetClientRect(window_, &client);
        Painting::fillRect(reinterpret_cast<HDC>(wParam), client, Theme::background());
        return 1;
    }
    case WM_DPICHANGED:
        applyScale(Scale::forDpi(HIWORD(wParam)), reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace atualizador::views
