#include <gtest/gtest.h>
#include <windows.h>

#include "atualizador/util/Text.h"
#include "atualizador/views/Atualizador.h"
#include "atualizador/views/Fonts.h"
#include "atualizador/views/ScaleSetting.h"
#include "support/GuiFixture.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"

namespace {

using namespace atualizador;
using views::Atualizador;
namespace WindowDriver = atualizador::testing::WindowDriver;

class AtualizadorFormTest : public atualizador::testing::GuiFixture {
protected:
    // The window as the form builds it, never shown (so no run starts).
    void open() {
        core::CliConfig cfg(base.path(), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
        window = std::make_unique<Atualizador>(cfg, [] { return std::string("3.1"); }, nullptr, [](core::StageProgress&, core::UpdateService::Notifier&) {
            return Atualizador::UpdateRun([](const std::string&, const std::string&) {});
        });
    }
    void TearDown() override {
        window.reset();
        views::ScaleSetting::clear();
        GuiFixture::TearDown();
    }

    atualizador::testing::TempDir base{"atualizador-form"};
    std::unique_ptr<Atualizador> window;
};

// Where a face is missing, its label falls back to another at the same size and the declared
// weight: for the title, a bolder fallback no longer fits its 230-pixel box.
TEST_F(AtualizadorFormTest, LabelsKeepTheirDeclaredWeightWhereTheirFaceIsMissing) {
    struct Case {
        const wchar_t* text;
        const wchar_t* face;
        int em;
    } cases[] = {{L"Executando atualiza\u00e7\u00f5es", L"Segoe UI Semibold", 18},
                 {L"Enquanto o atualizador estiver em execu\u00e7\u00e3o n\u00e3o o feche ou tente abrir o sistema.",
                  L"Segoe UI Symbol", 14},
                 {L"Verificando arquivos para instala\u00e7\u00e3o, aguarde...", L"Segoe UI", 12},
                 {L"Tempo de dura\u00e7\u00e3o das tarefas", L"Segoe UI", 12}};
    for (double scale : {1.0, 1.5, 2.0}) {
        views::ScaleSetting::set(fmt::format("{}", scale));
        open();
        for (const Case& c : cases) {
            std::string name = util::narrow(c.text) + " at " + std::to_string(scale);
            HWND label = WindowDriver::childWithText(window->hwnd(), c.text);
            ASSERT_TRUE(label) << name;
            auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
            LOGFONTW logical{};
            ASSERT_TRUE(::GetObjectW(font, sizeof(logical), &logical)) << name;
            EXPECT_EQ(logical.lfWeight, FW_NORMAL) << name;
            EXPECT_EQ(logical.lfHeight, -static_cast<int>(c.em * scale + 0.5)) << name;
            EXPECT_EQ(std::wstring(logical.lfFaceName), views::Fonts::resolveFace(c.face)) << name;

            // The face that the system made of it: a plain one where the declared face is missing.
            TEXTMETRICW metrics{};
            HDC dc = ::GetDC(label);
            {
                views::SelectObjectScope select(dc, font);
                ::GetTextMetricsW(dc, &metrics);
            }
            ::ReleaseDC(label, dc);
            if (!views::Fonts::isInstalled(c.face)) {
                EXPECT_EQ(metrics.tmWeight, FW_NORMAL) << name;
            }
        }
        // The title fits its box.
        HWND title = WindowDriver::childWithText(window->hwnd(), cases[0].text);
        HDC dc = ::GetDC(title);
        SIZE extent = views::textExtent(dc, reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)),
                                        cases[0].text);
        ::ReleaseDC(title, dc);
        RECT box;
        ::GetClientRect(title, &box);
        EXPECT_LE(extent.cx, box.right) << scale;
        window.reset();
    }
}

}  // namespace
