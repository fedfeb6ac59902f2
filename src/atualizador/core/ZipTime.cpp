#include "atualizador/core/ZipTime.h"

#include "atualizador/core/ZipPlatform.h"

namespace atualizador::core::ziptime {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, any day count).
std::int64_t daysFromCivil(std::int64_t year, int month, std::int64_t day) {
    if (month <= 2) year -= 1;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

zipplatform::CivilTime civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, 0, 0, 0};
}

}  // namespace

std::int64_t dosToMillis(std::uint16_t date, std::uint16_t time) {
    const int year = ((date >> 9) & 0x7f) + 1980;
    const int month = (date >> 5) & 0x0f;  // 0..15
    const int day = date & 0x1f;           // 0..31
    const int hour = (time >> 11) & 0x1f;  // 0..31
    const int minute = (time >> 5) & 0x3f; // 0..63
    const int second = (time & 0x1f) * 2;  // 0..62

    // Normalise as a wall clock would: months first, then days, then the time of day.
    const std::int64_t months = static_cast<std::int64_t>(year) * 12 + (month - 1);
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = static_cast<int>(months - y * 12) + 1;
    const std::int64_t wallSeconds =
        (daysFromCivil(y, m, 1) + (day - 1)) * 86400 + hour * 3600 + minute * 60 + second;
    std::int64_t wallDays = wallSeconds / 86400;
    std::int64_t secondOfDay = wallSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        wallDays -= 1;
    }
    zipplatform::CivilTime civil = civilFromDays(wallDays);
    civil.hour = static_cast<int>(secondOfDay / 3600);
    civil.minute = static_cast<int>(secondOfDay / 60 % 60);
    civil.second = static_cast<int>(secondOfDay % 60);
    return zipplatform::localTimeToMillis(civil);
}

std::int64_t ntfsToMillis(std::uint64_t ticks) {
    // 11644473600000 ms from 1601-01-01 to 1970-01-01; unsigned division first rounds down and
    // keeps the whole range of the field.
    return static_cast<std::int64_t>(ticks / 10000) - 11644473600000LL;
}

}  // namespace atualizador::core::ziptime
