#include "atualizador/util/Instant.h"

#include <cstdio>
#include <limits>

#include "atualizador/util/CivilDate.h"

namespace atualizador::util {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

}  // namespace

Instant Instant::ofEpochMilli(std::int64_t millis) {
    return {floorDiv(millis, 1000), static_cast<std::int32_t>(floorMod(millis, 1000) * 1000000)};
}

std::optional<Instant> Instant::ofUtc(int year, int month, int day, int hour, int minute, int second,
                                      std::int32_t nano) {
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (nano < 0 || nano > 999999999) return std::nullopt;
    std::int64_t days = daysFromCivil(year, month, day);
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
    CivilDate date = civilFromDays(days);
    char year[32];
    if (date.year > 9999) {
        std::snprintf(year, sizeof year, "+%lld", static_cast<long long>(date.year));
    } else if (date.year < 0) {
        std::snprintf(year, sizeof year, "-%04lld", -static_cast<long long>(date.year));
    } else {
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    }
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d", year, date.month, date.day,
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
