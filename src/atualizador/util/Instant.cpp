#include "atualizador/util/Instant.h"

#include <cstdio>
#include <limits>

namespace atualizador::util {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mm = m;
    const std::int64_t doy = (153 * (mm > 2 ? mm - 3 : mm + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

Instant Instant::ofEpochMilli(std::int64_t millis) {
    return {floorDiv(millis, 1000), static_cast<std::int32_t>(floorMod(millis, 1000) * 1000000)};
}

std::optional<Instant> Instant::ofUtc(int year, int month, int day, int hour, int minute, int second,
                                      std::int32_t nano) {
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (nano < 0 || nano > 999999999) return std::nullopt;
    std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return Instant{days * kSecondsPerDay + hour * 3600 + minute * 60 + second, nano};
}

std::int64_t Instant::toEpochMilli() const {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    if (epochSecond > max / 1000) return max;
    if (epochSecond < min / 1000 + 1) return min;
    return epochSecond * 1000 + nano / 1000000;
}

std::string toIsoString(const Instant& instant) {
    std::int64_t days = floorDiv(instant.epochSecond, kSecondsPerDay);
    std::int64_t secondOfDay = floorMod(instant.epochSecond, kSecondsPerDay);
    Civil date = civilFromDays(days);
    char year[32];
    if (date.year > 9999) {
        std::snprintf(year, sizeof year, "+%lld", static_cast<long long>(date.year));
    } else if (date.year < 0) {
        std::snprintf(year, sizeof year, "-%04lld", -static_cast<long long>(date.year));
    } else {
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    }
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s-%02u-%02uT%02d:%02d:%02d", year, date.month, date.day,
                          static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                          static_cast<int>(secondOfDay % 60));
    std::string out(text, static_cast<size_t>(n));
    if (instant.nano != 0) {
        char fraction[16];
        if (instant.nano % 1000000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%03d", instant.nano / 1000000);
        } else if (instant.nano % 1000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%06d", instant.nano / 1000);
        } else {
            std::snprintf(fraction, sizeof fraction, ".%09d", instant.nano);
        }
        out += fraction;
    }
    return out + "Z";
}

}  // namespace atualizador::util
