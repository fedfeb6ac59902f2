#include "atualizador/util/CivilDate.h"

#include <gtest/gtest.h>

using atualizador::util::civilFromDays;
using atualizador::util::daysFromCivil;
using atualizador::util::daysInMonth;

namespace {

TEST(CivilDateTest, KnownDays) {
    struct Case {
        std::int64_t year;
        int month;
        std::int64_t day;
        std::int64_t days;
    } cases[] = {
        {1970, 1, 1, 0},
        {1969, 12, 31, -1},
        {2000, 2, 29, 11016},
        {2024, 5, 1, 19844},
        {1601, 1, 1, -134774},  // the start of Windows' file times
        {0, 3, 1, -719468},
        {-1, 12, 31, -719529},
        {2024, 3, 0, 19782},    // the last day of February
        {2023, 1, 32, 19389},   // 1 February
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(CivilDateTest, EveryDayRoundTripsAndFollowsTheDayBefore) {
    // Years before year 0 and every kind of leap year included.
    std::int64_t first = daysFromCivil(-1200, 1, 1), last = daysFromCivil(3200, 12, 31);
    auto before = civilFromDays(first - 1);
    for (std::int64_t days = first; days <= last; ++days) {
        auto date = civilFromDays(days);
        ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
        bool nextDay = date.year == before.year && date.month == before.month && date.day == before.day + 1;
        bool nextMonth = date.day == 1 && before.day == daysInMonth(before.year, before.month) &&
                         (date.month == before.month + 1 || (date.month == 1 && before.month == 12 && date.year == before.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << days;
        before = date;
    }
    EXPECT_EQ(civilFromDays(-719529).year, -1);
}

TEST(CivilDateTest, LeapYears) {
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(0, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 4), 30);
}

}  // namespace
