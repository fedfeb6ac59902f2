#include "atualizador/util/ZonedDateTime.h"

#include <gtest/gtest.h>

using atualizador::util::Instant;
using atualizador::util::toFileTimeString;
using atualizador::util::ZonedDateTime;

namespace {

Instant utc(int y, int mo, int d, int h, int mi, int s, int nano = 0) { return *Instant::ofUtc(y, mo, d, h, mi, s, nano); }

TEST(ZonedDateTimeTest, SaoPauloWithTheOffsetOfThatMoment) {
    struct Case {
        Instant instant;
        const char* text;
    } cases[] = {
        {utc(2024, 5, 1, 10, 0, 0), "2024-05-01T07:00-03:00[America/Sao_Paulo]"},
        {utc(2024, 5, 1, 10, 0, 5), "2024-05-01T07:00:05-03:00[America/Sao_Paulo]"},
        {utc(2024, 5, 1, 10, 0, 0, 120000000), "2024-05-01T07:00:00.120-03:00[America/Sao_Paulo]"},
        {utc(2024, 5, 1, 10, 0, 0, 123456700), "2024-05-01T07:00:00.123456700-03:00[America/Sao_Paulo]"},
        // Daylight saving until 2019, with rules that changed from year to year.
        {utc(2018, 1, 15, 13, 30, 0), "2018-01-15T11:30-02:00[America/Sao_Paulo]"},
        {utc(2010, 10, 20, 12, 0, 0), "2010-10-20T10:00-02:00[America/Sao_Paulo]"},
        {utc(2018, 11, 4, 2, 59, 59), "2018-11-03T23:59:59-03:00[America/Sao_Paulo]"},
        {utc(2018, 11, 4, 3, 0, 0), "2018-11-04T01:00-02:00[America/Sao_Paulo]"},
        {utc(2019, 1, 1, 1, 0, 0), "2018-12-31T23:00-02:00[America/Sao_Paulo]"},
        {utc(2019, 7, 1, 12, 0, 0), "2019-07-01T09:00-03:00[America/Sao_Paulo]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toIsoString(ZonedDateTime::inZone(c.instant, "America/Sao_Paulo")), c.text);
    }
    EXPECT_THROW(ZonedDateTime::inZone(utc(2024, 1, 1, 0, 0, 0), "Europe/Lisbon"), std::invalid_argument);
}

TEST(ZonedDateTimeTest, UtcAndFileTimeTexts) {
    EXPECT_EQ(toIsoString(ZonedDateTime::utc(utc(2024, 5, 1, 10, 0, 0))), "2024-05-01T10:00Z");
    EXPECT_EQ(toIsoString(ZonedDateTime::utc(utc(2024, 5, 1, 10, 0, 7))), "2024-05-01T10:00:07Z");
    EXPECT_EQ(toFileTimeString(utc(2024, 5, 1, 10, 0, 0)), "2024-05-01T10:00:00Z");
    EXPECT_EQ(toFileTimeString(utc(2024, 5, 1, 10, 0, 0, 120000000)), "2024-05-01T10:00:00.12Z");
    EXPECT_EQ(toFileTimeString(utc(2024, 5, 1, 10, 0, 0, 123456700)), "2024-05-01T10:00:00.1234567Z");
}

}  // namespace
