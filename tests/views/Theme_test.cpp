#include "atualizador/views/Theme.h"

#include <gtest/gtest.h>

#include "atualizador/views/Button.h"
#include "atualizador/views/ProgressBar.h"

namespace {

using namespace atualizador::views;

TEST(ThemeTest, SheetValuesAndTheirForms) {
    auto sheet = Theme::parseSheet("# comment\n! other\n@accentColor = #60a5fa\nButton.margin=6, 12,6 ,12\n"
                                   "  ProgressBar.foreground = $@accentColor \nbroken line\n");
    EXPECT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet["@accentColor"], "#60a5fa");
    EXPECT_EQ(sheet["ProgressBar.foreground"], "$@accentColor");

    struct ColorCase {
        const char* text;
        std::optional<Color> color;
    } colors[] = {{"#22262f", Color{34, 38, 47, 255}},  {"#ffffffde", Color{255, 255, 255, 222}},
                  {"34, 38, 47", Color{34, 38, 47, 255}}, {"#12345", std::nullopt},
                  {"300,0,0", std::nullopt},            {"#gg0000", std::nullopt}};
    for (const auto& c : colors) EXPECT_EQ(Theme::parseColor(c.text), c.color) << c.text;
    EXPECT_EQ(Theme::parseInsets("6, 12,6 ,12"), (Insets{6, 12, 6, 12}));
    EXPECT_EQ(Theme::parseInsets("6,12,6"), std::nullopt);
    // White at 87 % over the base background.
    EXPECT_EQ((Color{255, 255, 255, 222}).over(Color{34, 38, 47}), (Color{226, 227, 228}));
}

TEST(ThemeTest, TheBuiltInDarkThemeGivesTheWindowsValues) {
    Theme::registerSheets();
    Theme::install();
    EXPECT_EQ(Theme::color("Panel.background", {}), (Color{34, 38, 47}));
    EXPECT_EQ(Theme::color("Label.foreground", {}), (Color{255, 255, 255, 222}));
    EXPECT_EQ(Theme::color("ProgressBar.foreground", {}), (Color{0x60, 0xa5, 0xfa}));
    EXPECT_EQ(Theme::integer("ProgressBar.cycleTime", 0), 2000);
    EXPECT_GE(Theme::integer("ProgressBar.arc", 0), 16);  // semicircular ends on the 16-pixel bar
    EXPECT_EQ(Theme::integer("Button.arc", 0), 12);
    EXPECT_EQ(Theme::insets("Button.margin", {}), (Insets{6, 12, 6, 12}));
    EXPECT_EQ(Theme::integer("Component.focusWidth", 0), 1);
    // A key that no sheet holds takes the caller's default.
    EXPECT_EQ(Theme::integer("Nada.aqui", 7), 7);
}

// The looks hold no values of their own: a key that the sheets lose shows here as black or 0.
TEST(ThemeTest, TheLooksTakeTheSheetsValues) {
    Theme::registerSheets();
    Theme::install();
    EXPECT_EQ(Theme::background(), (Color{34, 38, 47}));
    ButtonLook button = ButtonLook::fromTheme();
    EXPECT_EQ(button.background, (Color{0x32, 0x38, 0x44}));
    EXPECT_EQ(button.foreground, (Color{255, 255, 255, 222}).over(button.background));
    EXPECT_EQ(button.focus, (Color{0x60, 0xa5, 0xfa}));
    EXPECT_EQ(button.arc, 12);
    EXPECT_EQ(button.margin, (Insets{6, 12, 6, 12}));
    EXPECT_EQ(button.focusWidth, 1);
    EXPECT_EQ(button.minimumWidth, 72);
    ProgressLook bar = ProgressLook::fromTheme(nullptr);
    EXPECT_EQ(bar.fill, (Color{0x60, 0xa5, 0xfa}));
    EXPECT_EQ(bar.track, (Color{0x3a, 0x3f, 0x4b}));
    EXPECT_EQ(bar.cycleMs, 2000);
    EXPECT_GE(bar.arc, 16);
    EXPECT_EQ(Theme::integer("OptionPane.iconSize"), 32);
    EXPECT_EQ(Theme::text("defaultFont.family"), "Segoe UI");
    EXPECT_EQ(Theme::integer("defaultFont.size"), 12);
}

}  // namespace
