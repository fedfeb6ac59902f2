#include "atualizador/remote/HttpDate.h"

#include <chrono>

#include "atualizador/util/EnglishDateNames.h"
#include "atualizador/util/TextCursor.h"

namespace atualizador::remote {

namespace {

using util::kDayAbbreviations;
using util::kMonthAbbreviations;
using util::TextCursor;

bool timeOfDay(TextCursor& c, int& h, int& m, int& s) {
    return c.digits(2, h) && c.literal(':') && c.digits(2, m) && c.literal(':') && c.digits(2, s);
}

std::optional<util::Instant> fixdate(std::string_view text) {
    TextCursor c(text);
    int weekday, day, month, year, h, m, s;
    if (c.oneOf(kDayAbbreviations, weekday) && c.literal(", ") && c.digits(2, day) && c.literal(' ') &&
        c.oneOf(kMonthAbbreviations, month) && c.literal(' ') && c.digits(4, year) && c.literal(' ') &&
        timeOfDay(c, h, m, s) && c.literal(" GMT") && c.atEnd()) {
        return util::Instant::ofUtc(year, month + 1, day, h, m, s);
    }
    return std::nullopt;
}

std::optional<util::Instant> rfc850(std::string_view text) {
    TextCursor c(text);
    int weekday, day, month, yy, h, m, s;
    if (!(c.oneOf(util::kDayNames, weekday) && c.literal(", ") && c.digits(2, day) && c.literal('-') &&
          c.oneOf(kMonthAbbreviations, month) && c.literal('-') && c.digits(2, yy) && c.literal(' ') &&
          timeOfDay(c, h, m, s) && c.literal(" GMT") && c.atEnd())) {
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
    TextCursor c(text);
    int weekday, month, day, year, h, m, s;
    if (!(c.oneOf(kDayAbbreviations, weekday) && c.literal(' ') && c.oneOf(kMonthAbbreviations, month) &&
          c.literal(' '))) {
        return std::nullopt;
    }
    if (!(c.literal(' ') ? c.digits(1, day) : c.digits(2, day))) return std::nullopt;
    if (c.literal(' ') && timeOfDay(c, h, m, s) && c.literal(' ') && c.digits(4, year) && c.atEnd()) {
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
