#include "atualizador/util/Instant.h"

#include <gtest/gtest.h>

using atualizador::util::Instant;
using atualizador::util::toIsoString;

namespace {

TEST(InstantTest, IsoText) {
    struct Case {
        Instant instant;
        const char* text;
    } cases[] = {
        {*Instant::ofUtc(2024, 3, 5, 14, 7, 9), "2024-03-05T14:07:09Z"},
        {*Instant::ofUtc(2024, 3, 5, 14, 7, 9, 120000000), "2024-03-05T14:07:09.120Z"},
        {*Instant::ofUtc(2024, 3, 5, 14, 7, 9, 120500000), "2024-03-05T14:07:09.120500Z"},
        {*Instant::ofUtc(2024, 3, 5, 14, 7, 9, 1), "2024-03-05T14:07:09.000000001Z"},
        {Instant::ofEpochMilli(0), "1970-01-01T00:00:00Z"},
        {Instant::ofEpochMilli(-1), "1969-12-31T23:59:59.999Z"},
        {Instant::ofEpochMilli(1580000000000), "2020-01-26T00:53:20Z"},
        {*Instant::ofUtc(1600, 2, 29, 0, 0, 0), "1600-02-29T00:00:00Z"},
        {Instant::ofEpochMilli(253402300800000), "+10000-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(toIsoString(c.instant), c.text);
}

TEST(InstantTest, CivilFieldsAreChecked) {
    EXPECT_FALSE(Instant::ofUtc(2023, 2, 29, 0, 0, 0));
    EXPECT_FALSE(Instant::ofUtc(2024, 13, 1, 0, 0, 0));
    EXPECT_FALSE(Instant::ofUtc(2024, 4, 31, 0, 0, 0));
    EXPECT_FALSE(Instant::ofUtc(2024, 1, 1, 24, 0, 0));
    EXPECT_EQ(Instant::ofUtc(2024, 5, 1, 10, 0, 0)->toEpochMilli(), 1714557600000);
    EXPECT_EQ(Instant::ofEpochMilli(-1).toEpochMilli(), -1);
}

}  // namespace
