#include "atualizador/util/Rfc1123.h"

#include <array>
#include <optional>
#include <string>

namespace atualizador::util {

namespace {

constexpr std::array<const char*, 7> kDays{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<const char*, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    [[noreturn]] void failHere() const {
        throw std::invalid_argument("Text '" + std::string(text_) + "' could not be parsed at index " + std::to_string(pos_));
    }
    [[noreturn]] void failWhy(const std::string& why) const {
        throw std::invalid_argument("Text '" + std::string(text_) + "' could not be parsed: " + why);
    }

    bool tryLiteral(std::string_view s) {
        if (pos_ + s.size() > text_.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (lower(text_[pos_ + i]) != lower(s[i])) return false;
        }
        pos_ += s.size();
        return true;
    }
    void literal(std::string_view s) {
        if (!tryLiteral(s)) failHere();
    }
    template <std::size_t N>
    std::optional<int> tryName(const std::array<const char*, N>& names) {
        for (std::size_t i = 0; i < N; ++i) {
            if (tryLiteral(names[i])) return static_cast<int>(i);
        }
        return std::nullopt;
    }
    int number(std::size_t minDigits, std::size_t maxDigits) {
        std::size_t n = 0;
        int value = 0;
        while (n < maxDigits && pos_ + n < text_.size() && text_[pos_ + n] >= '0' && text_[pos_ + n] <= '9') {
            value = value * 10 + (text_[pos_ + n] - '0');
            ++n;
        }
        if (n < minDigits) failHere();
        pos_ += n;
        return value;
    }
    bool atEnd() const { return pos_ == text_.size(); }
    std::size_t position() const { return pos_; }
    void reset(std::size_t position) { pos_ = position; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

Instant parseRfc1123(std::string_view text) {
    Parser p(text);
    int dayName = -1;
    const std::size_t start = p.position();
    if (std::optional<int> name = p.tryName(kDays)) {
        if (p.tryLiteral(", ")) {
            dayName = *name;
        } else {
            p.reset(start);
        }
    }
    const int day = p.number(1, 2);
    p.literal(" ");
    const std::optional<int> month = p.tryName(kMonths);
    if (!month) p.failHere();
    p.literal(" ");
    const int year = p.number(4, 4);
    p.literal(" ");
    const int hour = p.number(2, 2);
    p.literal(":");
    const int minute = p.number(2, 2);
    int second = 0;
    if (p.tryLiteral(":")) second = p.number(2, 2);
    p.literal(" ");
    int offset = 0;
    if (!p.tryLiteral("GMT")) {
        const std::size_t signAt = p.position();
        int sign = p.tryLiteral("+") ? 1 : p.tryLiteral("-") ? -1 : 0;
        if (sign == 0) p.failHere();
        const int hh = p.number(2, 2);
        const int mm = p.number(2, 2);
        if (hh > 18 || mm > 59) {
            p.reset(signAt);
            p.failHere();
        }
        offset = sign * (hh * 3600 + mm * 60);
    }
    if (!p.atEnd()) p.failHere();

    const std::optional<Instant> local = Instant::ofUtc(year, *month + 1, day, hour, minute, second);
    if (!local) p.failWhy("Invalid date or time");
    if (dayName >= 0) {
        // 1970-01-01 was a Thursday (index 3 from Monday).
        const std::int64_t days = (local->epochSecond - (hour * 3600 + minute * 60 + second)) / 86400;
        const int weekday = static_cast<int>(((days + 3) % 7 + 7) % 7);
        if (weekday != dayName) p.failWhy("Conflict found: the day name does not match the date");
    }
    return local->plusSeconds(-offset);
}

}  // namespace atualizador::util
