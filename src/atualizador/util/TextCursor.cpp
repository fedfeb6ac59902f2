#include "atualizador/util/TextCursor.h"

#include "atualizador/util/Ascii.h"

namespace atualizador::util {

bool TextCursor::literal(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
}

bool TextCursor::literal(std::string_view s) {
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
}

bool TextCursor::literalAnyCase(std::string_view s) {
    if (!equalsIgnoreAsciiCase(text_.substr(pos_, s.size()), s)) return false;
    pos_ += s.size();
    return true;
}

bool TextCursor::digits(int minCount, int maxCount, int& value) {
    std::size_t n = 0;
    int v = 0;
    while (n < static_cast<std::size_t>(maxCount) && pos_ + n < text_.size() && text_[pos_ + n] >= '0' &&
           text_[pos_ + n] <= '9') {
        v = v * 10 + (text_[pos_ + n] - '0');
        ++n;
    }
    if (n < static_cast<std::size_t>(minCount)) return false;
    pos_ += n;
    value = v;
    return true;
}

bool TextCursor::oneOf(std::span<const std::string_view> names, int& index) { return firstOf(names, false, index); }

bool TextCursor::oneOfAnyCase(std::span<const std::string_view> names, int& index) {
    return firstOf(names, true, index);
}

bool TextCursor::firstOf(std::span<const std::string_view> names, bool anyCase, int& index) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (anyCase ? literalAnyCase(names[i]) : literal(names[i])) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

}  // namespace atualizador::util
