#include "atualizador/views/DialogLayout.h"

#include <algorithm>

#include "atualizador/views/Scale.h"

namespace atualizador::views::DialogLayout {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The end of the longest piece of text[from, to) from `from` on that fits the width: at least
// one character (a pair of surrogates counts as one), never between the two of a pair.
size_t fittingEnd(std::wstring_view text, size_t from, size_t to, int width, const Measure& measure) {
    size_t low = from + 1, high = to;  // the answer lies in [low, high]
    if (isHighSurrogate(text[from]) && low < to) ++low;
    while (low < high) {
        size_t mid = low + (high - low + 1) / 2;
        if (measure(text.substr(from, mid - from)) <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    if (low < to && low > from + 1 && isHighSurrogate(text[low - 1])) --low;
    return low;
}

void wrapLine(std::wstring_view line, int width, const Measure& measure, std::vector<std::wstring>& out) {
    size_t start = 0;  // where the output line begins
    size_t end = 0;    // the end of its last word
    bool hasWord = false;
    size_t i = 0;
    while (true) {
        size_t wordBegin = i;
        while (wordBegin < line.size() && isBlank(line[wordBegin])) ++wordBegin;
        if (wordBegin == line.size()) break;
        size_t wordEnd = wordBegin;
        while (wordEnd < line.size() && !isBlank(line[wordEnd])) ++wordEnd;
        i = wordEnd;

        if (measure(line.substr(start, wordEnd - start)) <= width) {
            end = wordEnd;
            hasWord = true;
            continue;
        }
        if (hasWord) {
            out.emplace_back(line.substr(start, end - start));
            start = wordBegin;
            if (measure(line.substr(start, wordEnd - start)) <= width) {
                end = wordEnd;
                continue;
            }
        }
        // Wider than a whole line by itself.
        while (measure(line.substr(start, wordEnd - start)) > width) {
            size_t cut = fittingEnd(line, start, wordEnd, width, measure);
            if (cut >= wordEnd) break;
            out.emplace_back(line.substr(start, cut - start));
            start = cut;
        }
        end = wordEnd;
        hasWord = true;
    }
    out.emplace_back(hasWord ? line.substr(start, end - start) : std::wstring_view{});
}

}  // namespace

std::vector<std::wstring> wrap(std::wstring_view text, int width, const Measure& measure) {
    std::vector<std::wstring> lines;
    size_t from = 0;
    while (true) {
        size_t newline = text.find(L'\n', from);
        std::wstring_view line = text.substr(from, newline == std::wstring_view::npos ? text.npos : newline - from);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        wrapLine(line, width, measure, lines);
        if (newline == std::wstring_view::npos) break;
        from = newline + 1;
        if (from == text.size()) break;  // a closing "\n" ends the last line only
    }
    return lines;
}

Layout layout(std::wstring_view message, const Measure& measure, const Metrics& m) {
    auto px = [&m](int logical) { return Scale::px(logical, m.scale); };
    const int pad = px(kPadding), iconGap = px(kIconGap), buttonGap = px(kButtonGap);
    Layout out;

    const int textLeft = pad + m.iconSize + iconGap;
    out.lines = wrap(message, std::max(1, m.maxClientWidth - textLeft - pad), measure);
    int textWidth = 0;
    for (const auto& line : out.lines) textWidth = std::max(textWidth, measure(line));
    const int textHeight = static_cast<int>(out.lines.size()) * m.lineHeight;

    out.icon = {pad, pad + std::max(0, (m.lineHeight - m.iconSize) / 2), m.iconSize, m.iconSize};
    out.text = {textLeft, pad + std::max(0, (m.iconSize - m.lineHeight) / 2), textWidth, textHeight};
    const int bodyBottom = std::max(out.icon.y + out.icon.height, out.text.y + out.text.height);

    int buttonsWidth = 0, buttonHeight = 0;
    for (const Size& b : m.buttons) {
        buttonsWidth += b.width;
        buttonHeight = std::max(buttonHeight, b.height);
    }
    if (!m.buttons.empty()) buttonsWidth += buttonGap * static_cast<int>(m.buttons.size() - 1);

    out.client.width = std::max(textLeft + textWidth + pad, pad + buttonsWidth + pad);
    const int buttonsTop = bodyBottom + px(kButtonsGap);
    out.client.height = buttonsTop + buttonHeight + px(kBottomPadding);
    int x = out.client.width - pad - buttonsWidth;
    for (const Size& b : m.buttons) {
        out.buttons.push_back({x, buttonsTop, b.width, buttonHeight});
        x += b.width + buttonGap;
    }
    return out;
}

}  // namespace atualizador::views::DialogLayout
