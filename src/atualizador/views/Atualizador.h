#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "atualizador/core/CliConfig.h"
#include "atualizador/core/StageProgress.h"
#include "atualizador/core/UpdateService.h"
#include "atualizador/util/Log.h"
#include "atualizador/views/BackgroundTask.h"
#include "atualizador/views/FormLayout.h"
#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Images.h"
#include "atualizador/views/Label.h"
#include "atualizador/views/Panel.h"
#include "atualizador/views/ProgressBar.h"

namespace atualizador::util {
class ErpProp;
}

namespace atualizador::views {

// The updater window: a header (icon, title, warning) over a status area (message, progress
// bar, stage text with the remaining time). It starts the update worker when first shown, asks
// before it closes, and is moved by dragging it anywhere. One per process, on the GUI thread.
class Atualizador {
public:
    // Runs one update of the base folder (stage 1, 2, 3) for a package and an executable name.
    using UpdateRun = std::function<void(const std::string& zip, const std::string& exe)>;
    // Builds the run's update engine on the window's progress model and status sink.
    using EngineFactory = std::function<UpdateRun(core::StageProgress& stage, core::UpdateService::Notifier& notify)>;
    // The program's engine: an UpdateService whose clients are new ClienteApi on every request and
    // whose package host is asked over HTTP. Defined apart from the rest of the window
    // (AtualizadorEngine.cpp), as the one part of it that reaches the remote layer.
    static UpdateRun defaultEngine(core::StageProgress& stage, core::UpdateService::Notifier& notify);

    // `versao` reads the updater's version text, once for the title and once for the log (it is
    // read anew each time, not kept); `props` is the process's properties store, where a
    // successful run is recorded (none: that record fails).
    using VersionSource = std::function<std::string()>;
    Atualizador(const core::CliConfig& cfg, const VersionSource& versao, util::ErpProp* props, EngineFactory engine);
    ~Atualizador();
    Atualizador(const Atualizador&) = delete;
    Atualizador& operator=(const Atualizador&) = delete;

    // Shows the window; its first showing starts the worker.
    void setVisible(bool visible);
    HWND hwnd() const { return window_; }

    void formWindowOpened();
    // The close request: asks for confirmation and, if confirmed, ends the process.
    void sair();
    // The update engine's status line (any thread): shown in the message label.
    static void setMensagem(const std::string& msg);
    // After a successful update: starts the ERP when restart is on.
    void iniciarErpZelmari();

    class ExecutaEtapas;

    static util::Logger& log;
    // The drag origin: where the press happened, relative to the window's top-left corner.
    static Point point;

    // The four components of the status area are class-wide, as setMensagem reaches them.
    static HWND jlProgressoMensagem;
    static ProgressBar jpbProgress;
    static HWND jlProgressoMensagem1;
    static HWND jlProgressoPorcentagem;

    const std::string& zip() const { return ZIP; }
    const std::string& exe() const { return EXE; }
    bool restart() const { return RESTART; }
    core::StageProgress& stageProgress() { return *stage; }
    core::LabelView& timeLabel() { return timeLabel_; }
    ExecutaEtapas& executaEtapas() { return *worker; }

private:
    // Decorated, not resizable: a title bar with its close (and minimise) button, no sizing border.
    static constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void initComponents();
    // Fonts, images and positions for the window's current scale; packs and, the first time,
    // centres the window.
    void applyScale(double scale, const RECT* suggested);
    FormLayout::Metrics measure() const;
    void paintHeaderBackground(HWND header, HDC dc) const;
    Point pointerInWindow() const;

    HWND window_ = nullptr;
    double scale_ = 1.0;
    bool opened_ = false;
    bool confirming_ = false;
    bool dragging_ = false;

    // The form's components (jpbProgress and the status labels are above).
    HWND jPanel3 = nullptr;
    HWND jPanel2 = nullptr;
    HWND jLabel6 = nullptr;
    HWND jLabel2 = nullptr;
    HWND jLabel8 = nullptr;
    HWND jLabel5 = nullptr;
    HWND jPanel1 = nullptr;

    PanelLook contentLook_, headerLook_, statusLook_;
    LabelLook iconLook_, warningLook_, titleLook_, backgroundLook_, statusTextLook_, timeLook_;
    ScopedFont titleFont_, warningFont_, statusFont_;
    std::optional<Image> iconImage_, backgroundImage_;
    ScopedBitmap iconBitmap_, backgroundBitmap_;
    ScopedIcon bigIcon_, smallIcon_;
    FormLayout::Layout layout_;

    class TimeLabel : public core::LabelView {
    public:
        void setText(const std::string& text) override;

    private:
        // The stage progress sets the text once per chunk; most times it is the same.
        std::optional<std::string> shown_;
    };
    TimeLabel timeLabel_;

    std::string ZIP;
    std::string EXE;
    bool RESTART = false;
    util::ErpProp* const props_;
    EngineFactory engine_;
    std::unique_ptr<core::StageProgress> stage;
    std::unique_ptr<ExecutaEtapas> worker;
};

// The update worker: runs the whole update on a thread of its own and handles its outcome on
// the GUI thread, where every path ends the process with exit code 0.
class Atualizador::ExecutaEtapas : public BackgroundTask<bool> {
public:
    explicit ExecutaEtapas(Atualizador& window);
    ~ExecutaEtapas() override;

protected:
    bool doInBackground() override;
    void done() override;

private:
    void handleOutcome();
    Atualizador& window_;
};

}  // namespace atualizador::views
