#include "atualizador/remote/HttpDate.h"

#include <gtest/gtest.h>

using atualizador::remote::parseHttpDate;
using atualizador::util::Instant;

namespace {

TEST(HttpDateTest, TheThreeForms) {
    const Instant expected = *Instant::ofUtc(1994, 11, 6, 8, 49, 37);
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHttpDate("Sun Nov  6 08:49:37 1994"), expected);
    EXPECT_EQ(parseHttpDate("Wed, 01 May 2024 10:00:00 GMT"), Instant::ofUtc(2024, 5, 1, 10, 0, 0));
}

TEST(HttpDateTest, OtherTextsAreNoHttpDate) {
    for (const char* text : {"", "2024-05-01T10:00:00Z", "1 May 2024 07:00 -0300", "Wed, 1 May 2024 10:00:00 GMT",
                             "Wed, 01 May 2024 10:00 GMT", "wed, 01 may 2024 10:00:00 gmt", "Wed, 01 May 2024 10:00:00 +0000",
                             "Wed, 31 Feb 2024 10:00:00 GMT", "1580000000000"}) {
        EXPECT_EQ(parseHttpDate(text), std::nullopt) << text;
    }
}

}  // namespace
