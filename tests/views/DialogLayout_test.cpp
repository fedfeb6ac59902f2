#include "atualizador/views/DialogLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atualizador/util/Text.h"

namespace {

using namespace atualizador::views;
using Lines = std::vector<std::wstring>;

// Ten pixels per UTF-16 unit: a line of the width 100 holds ten.
int tenPerUnit(std::wstring_view line) { return 10 * static_cast<int>(line.size()); }

TEST(DialogLayoutTest, LinesBreakAtBlanksAndOnlyAnOverlongWordBreaksInside) {
    struct Case {
        const wchar_t* text;
        int width;
        Lines lines;
    } cases[] = {
        {L"uma duas tres quatro", 100, {L"uma duas", L"tres", L"quatro"}},
        // A word that fits a line goes whole to the next one.
        {L"Erro Internal do servidor", 110, {L"Erro", L"Internal do", L"servidor"}},
        // One longer than a line breaks as late as it fits; what is left goes on with the text.
        {L"ok abcdefghijklmnopqrstuvwxy z", 100, {L"ok", L"abcdefghij", L"klmnopqrst", L"uvwxy z"}},
        {L"abc", 5, {L"a", L"b", L"c"}},
        // "\n" ends a line, an empty one stays; blanks inside a line stay, at a break they go.
        {L"a\n\nb\r\nc", 100, {L"a", L"", L"b", L"c"}},
        {L"fim\n", 100, {L"fim"}},
        {L"\n", 100, {L""}},
        {L"aa   bb      cc", 100, {L"aa   bb", L"cc"}},
        {L"  recuo", 100, {L"  recuo"}},
        {L"fim   ", 100, {L"fim"}},
        {L"", 100, {L""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogLayout::wrap(c.text, c.width, tenPerUnit), c.lines) << atualizador::util::narrow(c.text);
    }

    // A break never falls between the two halves of a surrogate pair.
    std::wstring pairs;
    for (int i = 0; i < 9; ++i) pairs += L"\U0001D400";
    Lines lines = DialogLayout::wrap(pairs, 50, tenPerUnit);
    std::wstring joined;
    for (const auto& line : lines) {
        EXPECT_EQ(line.size() % 2, 0u);
        EXPECT_LE(tenPerUnit(line), 50);
        joined += line;
    }
    EXPECT_EQ(joined, pairs);
}

TEST(DialogLayoutTest, TheDialogGrowsToItsTextAndTheIconStaysBesideTheFirstLine) {
    DialogLayout::Metrics m;
    m.lineHeight = 15;
    m.iconSize = 32;
    m.buttons = {{72, 30}, {72, 30}};
    m.maxClientWidth = 600;
    const int textLeft = 16 + 32 + 12;

    // Short: one line, as wide as it is.
    auto shortText = DialogLayout::layout(L"Deseja realmente fechar o atualizador?", tenPerUnit, m);
    EXPECT_EQ(shortText.lines.size(), 1u);
    EXPECT_EQ(shortText.client.width, textLeft + 380 + 16);

    // Long, with a token longer than any line: wrapped within the widest dialog the screen takes.
    m.maxClientWidth = 400;
    std::wstring message = L"Problemas com o atualizador, contate o suporte!\natualizador.exceptions.ExcecaoAtualizador: "
                           L"Falha ao baixar http://127.0.0.1/api/v1/ftp/download?filePath=sistema/lib/"
                           L"biblioteca-com-um-nome-muito-longo-mesmo.jar";
    auto l = DialogLayout::layout(message, tenPerUnit, m);
    ASSERT_GE(l.lines.size(), 5u);
    EXPECT_EQ(Lines(l.lines.begin(), l.lines.begin() + 5),
              (Lines{L"Problemas com o atualizador,", L"contate o suporte!", L"atualizador.exceptions.ExcecaoAt",
                     L"ualizador: Falha ao baixar", L"http://127.0.0.1/api/v1/ftp/down"}));
    EXPECT_LE(l.client.width, m.maxClientWidth);
    for (const auto& line : l.lines) EXPECT_LE(textLeft + tenPerUnit(line) + 16, m.maxClientWidth);
    EXPECT_EQ(l.text.x, textLeft);
    EXPECT_EQ(l.text.height, static_cast<int>(l.lines.size()) * 15);

    // The icon at the top, its middle level with the first line's, not with the whole text's.
    EXPECT_EQ(l.icon, (Rect{16, 16, 32, 32}));
    EXPECT_NEAR(l.text.y + m.lineHeight / 2.0, l.icon.y + l.icon.height / 2.0, 1.0);
    EXPECT_LT(l.icon.y + l.icon.height, l.text.y + l.text.height);

    // The buttons flush right under the text.
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].y, l.text.y + l.text.height + 18);
    EXPECT_EQ(l.buttons[1].x + l.buttons[1].width, l.client.width - 16);
    EXPECT_EQ(l.buttons[1].x - (l.buttons[0].x + l.buttons[0].width), 8);
    EXPECT_EQ(l.client.height, l.buttons[0].y + 30 + 12);

    // A font whose line is taller than the icon: the icon is centred on the first line instead.
    m.lineHeight = 40;
    auto tall = DialogLayout::layout(L"Uma linha.", tenPerUnit, m);
    EXPECT_EQ(tall.text.y, 16);
    EXPECT_EQ(tall.icon.y, 16 + 4);
}

}  // namespace
