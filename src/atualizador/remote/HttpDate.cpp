#include "atualizador/remote/HttpDate.h"

#include <array>
#include <chrono>
#include <string>

namespace atualizador::remote {

namespace {

constexpr std::array<std::string_view, 7> kDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays{"Monday", "Tuesday", "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool end() const { return pos_ == text_.size(); }
    bool literal(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    template <std::size_t N>
    bool oneOf(const std::array<std::string_view, N>& names, int* index = nullptr) {
        for (std::size_t i = 0; i < N; ++i) {
            if (literal(names[i])) {
                if (index) *index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    bool digits(int count, int& value) {
        if (pos_ + static_cast<std::size_t>(count) > text_.size()) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        pos_ += static_cast<std::size_t>(count);
        value = v;
        return true;
    }
    bool timeOfDay(int& h, int& m, int& s) {
        return digits(2, h) && literal(":") && digits(2, m) && literal(":") && digits(2, s);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<util::Instant> fixdate(std::string_view text) {
    Reader r(text);
    int day, month, year, h, m, s;
    if (r.oneOf(kDays) && r.literal(", ") && r.digits(2, day) && r.literal(" ") && r.oneOf(kMonths, &month) &&
        r.literal(" ") && r.digits(4, year) && r.literal(" ") && r.timeOfDay(h, m, s) && r.literal(" GMT") && r.end()) {
        return util::Instant::ofUtc(year, month + 1, day, h, m, s);
    }
    return std::nullopt;
}

std::optional<util::Instant> rfc850(std::string_view text) {
    Reader r(text);
    int day, month, yy, h, m, s;
    if (!(r.oneOf(kLongDays) && r.literal(", ") && r.digits(2, day) && r.literal("-") && r.oneOf(kMonths, &month) &&
          r.literal("-") && r.digits(2, yy) && r.literal(" ") && r.timeOfDay(h, m, s) && r.literal(" GMT") && r.end())) {
        return std::nullopt;
    }
    // A two-digit year more than 50 years ahead is the latest past year with those digits.
    using namespace std::chrono;
    int thisYear = static_cast<int>(year_month_day(floor<days>(system_clock::now())).year());
    int year = thisYear / 100 * 100 + yy;
    if (year > thisYear + 50) year -= 100;
    return util::Instant::ofUtc(year, month + 1, day, h, m, s);
}

std::optional<util::Instant> asctime(std::string_view text) {
    Reader r(text);
    int month, day, year, h, m, s;
    if (!(r.oneOf(kDays) && r.literal(" ") && r.oneOf(kMonths, &month) && r.literal(" "))) return std::nullopt;
    if (!(r.literal(" ") ? r.digits(1, day) : r.digits(2, day))) return std::nullopt;
    if (r.literal(" ") && r.timeOfDay(h, m, s) && r.literal(" ") && r.digits(4, year) && r.end()) {
        return util::Instant::ofUtc(year, month + 1, day, h, m, s);
    }
    return std::nullopt;
}

}  // namespace

std::optional<util::Instant> parseHttpDate(std::string_view text) {
    for (auto form : {fixdate, rfc850, asctime}) {
        if (auto instant = form(text)) return instant;
    }
    return std::nullopt;
}

}  // namespace atualizador::remote
