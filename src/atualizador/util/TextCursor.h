#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace atualizador::util {

// Reads a text left to right, as the date readers do. Every reading either consumes what it
// matched and answers true, or leaves the position where it was and answers false; a reader
// that tries one form after another goes back with reset(position()).
class TextCursor {
public:
    explicit TextCursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    std::size_t position() const { return pos_; }
    void reset(std::size_t position) { pos_ = position; }

    bool literal(char c);
    bool literal(std::string_view s);
    // ASCII letters in either case.
    bool literalAnyCase(std::string_view s);
    // minCount to maxCount decimal digits, as many as stand there; at most 9, so that the value
    // fits an int.
    bool digits(int minCount, int maxCount, int& value);
    bool digits(int count, int& value) { return digits(count, count, value); }
    // The first of `names` that stands here; its index.
    bool oneOf(std::span<const std::string_view> names, int& index);
    bool oneOfAnyCase(std::span<const std::string_view> names, int& index);

private:
    bool firstOf(std::span<const std::string_view> names, bool anyCase, int& index);

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace atualizador::util
