#pragma once

#include <cstdint>

// The proleptic Gregorian calendar, its days counted from 1970-01-01 (day 0; days before it are
// negative). H. Hinnant's algorithms: exact over the whole 64-bit range that callers use.
namespace atualizador::util {

struct CivilDate {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// `day` may lie outside its month: day 0 is the last day of the month before, day 32 of January is
// 1 February. `month` is 1..12.
std::int64_t daysFromCivil(std::int64_t year, int month, std::int64_t day);
CivilDate civilFromDays(std::int64_t days);

int daysInMonth(std::int64_t year, int month);

}  // namespace atualizador::util
