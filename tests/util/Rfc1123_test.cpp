#include "atualizador/util/Rfc1123.h"

#include <gtest/gtest.h>

using atualizador::util::Instant;
using atualizador::util::parseRfc1123;

namespace {

TEST(Rfc1123Test, LenientForms) {
    const Instant expected = *Instant::ofUtc(2024, 5, 1, 10, 0, 0);
    for (const char* text : {"Wed, 01 May 2024 10:00:00 GMT", "wed, 1 may 2024 10:00 gmt", "01 May 2024 10:00:00 GMT",
                             "1 May 2024 07:00 -0300", "WED, 01 MAY 2024 12:00:00 +0200"}) {
        EXPECT_EQ(parseRfc1123(text), expected) << text;
    }
}

TEST(Rfc1123Test, RejectedTexts) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"2024-05-01T10:00:00Z", "Text '2024-05-01T10:00:00Z' could not be parsed at index 2"},
        {"Wed, 01 May 2024 10:00:00", "Text 'Wed, 01 May 2024 10:00:00' could not be parsed at index 25"},
        {"Wed, 01 May 24 10:00:00 GMT", "Text 'Wed, 01 May 24 10:00:00 GMT' could not be parsed at index 12"},
        {"Wed, 01 May 2024 10:00:00 UTC", "Text 'Wed, 01 May 2024 10:00:00 UTC' could not be parsed at index 26"},
        {"Wed, 01 May 2024 10:00:00 +1830", "Text 'Wed, 01 May 2024 10:00:00 +1830' could not be parsed at index 26"},
        {"Thu, 01 May 2024 10:00:00 GMT", "Text 'Thu, 01 May 2024 10:00:00 GMT' could not be parsed: Conflict found: the day name does not match the date"},
        {"31 Feb 2024 10:00:00 GMT", "Text '31 Feb 2024 10:00:00 GMT' could not be parsed: Invalid date or time"},
        {"", "Text '' could not be parsed at index 0"},
    };
    for (const Case& c : cases) {
        try {
            parseRfc1123(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
