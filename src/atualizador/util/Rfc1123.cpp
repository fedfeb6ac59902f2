#include "atualizador/util/Rfc1123.h"

#include <cstdint>
#include <string>

#include "atualizador/util/EnglishDateNames.h"
#include "atualizador/util/TextCursor.h"

namespace atualizador::util {

namespace {

// Why a text is no RFC 1123 date-time: the index where the grammar stopped, or a reason.
struct Failure {
    std::size_t index = 0;
    const char* reason = nullptr;
};

// The day of the week, 0 for Monday, of a day counted from 1970-01-01 (a Thursday).
int weekdayFromMonday(std::int64_t epochDay) { return static_cast<int>(((epochDay + 3) % 7 + 7) % 7); }

std::optional<Instant> read(std::string_view text, Failure& failure) {
    TextCursor c(text);
    auto failHere = [&]() -> std::optional<Instant> {
        failure = {c.position(), nullptr};
        return std::nullopt;
    };
    auto failWhy = [&](const char* reason) -> std::optional<Instant> {
        failure = {0, reason};
        return std::nullopt;
    };

    int dayName = -1;
    if (!(c.oneOfAnyCase(kDayAbbreviations, dayName) && c.literal(", "))) {
        c.reset(0);
        dayName = -1;
    }
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!c.digits(1, 2, day) || !c.literal(' ') || !c.oneOfAnyCase(kMonthAbbreviations, month) || !c.literal(' ') ||
        !c.digits(4, year) || !c.literal(' ') || !c.digits(2, hour) || !c.literal(':') || !c.digits(2, minute)) {
        return failHere();
    }
    if (c.literal(':') && !c.digits(2, second)) return failHere();
    if (!c.literal(' ')) return failHere();
    int offset = 0;
    if (!c.literalAnyCase("GMT")) {
        const std::size_t signAt = c.position();
        const int sign = c.literal('+') ? 1 : c.literal('-') ? -1 : 0;
        int hh = 0, mm = 0;
        if (sign == 0 || !c.digits(2, hh) || !c.digits(2, mm)) return failHere();
        if (hh > 18 || mm > 59 || (hh == 18 && mm > 0)) {
            c.reset(signAt);
            return failHere();
        }
        offset = sign * (hh * 3600 + mm * 60);
    }
    if (!c.atEnd()) return failHere();

    const std::optional<Instant> local = Instant::ofUtc(year, month + 1, day, hour, minute, second);
    if (!local) return failWhy("Invalid date or time");
    // The day name belongs to the local date.
    const std::int64_t epochDay = (local->epochSecond - (hour * 3600 + minute * 60 + second)) / 86400;
    if (dayName >= 0 && weekdayFromMonday(epochDay) != dayName) {
        return failWhy("Conflict found: the day name does not match the date");
    }
    return local->plusSeconds(-offset);
}

}  // namespace

Instant parseRfc1123(std::string_view text) {
    Failure failure;
    if (std::optional<Instant> instant = read(text, failure)) return *instant;
    const std::string start = "Text '" + std::string(text) + "' could not be parsed";
    if (failure.reason) throw std::invalid_argument(start + ": " + failure.reason);
    throw std::invalid_argument(start + " at index " + std::to_string(failure.index));
}

std::optional<Instant> readRfc1123(std::string_view text) noexcept {
    Failure failure;
    return read(text, failure);
}

}  // namespace atualizador::util
