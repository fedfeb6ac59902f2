#include "atualizador/remote/LastModified.h"

#include <gtest/gtest.h>

#include <map>

#include "atualizador/remote/ClienteApi.h"

using atualizador::remote::ClienteApi;
using atualizador::remote::readLastModified;
using atualizador::util::Instant;
using atualizador::util::toIsoString;

namespace {

std::string parsed(std::optional<std::string_view> text) {
    auto instant = ClienteApi::parseLastModifiedString(text);
    return instant ? toIsoString(*instant) : "nothing";
}

TEST(LastModifiedTest, TextForms) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // epoch milliseconds, 1 and more
        {"1580000000000", "2020-01-26T00:53:20Z"},
        {"+1580000000000", "2020-01-26T00:53:20Z"},
        {"1", "1970-01-01T00:00:00.001Z"},
        {"0", "nothing"},
        {"-5", "nothing"},
        {"9223372036854775808", "nothing"},
        // ISO-8601 instants and offset date-times
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"},
        {"  2024-05-01T10:00:00Z \r\n", "2024-05-01T10:00:00Z"},
        {"\t\x01" "2024-05-01T10:00:00Z\x1f", "2024-05-01T10:00:00Z"},
        {"2024-05-01t10:00:00z", "2024-05-01T10:00:00Z"},
        {"2024-05-01T07:00:00.5-03:00", "2024-05-01T10:00:00.500Z"},
        {"2024-05-01T10:00:00.123456789Z", "2024-05-01T10:00:00.123456789Z"},
        {"2024-05-01T10:00:00.000001Z", "2024-05-01T10:00:00.000001Z"},
        {"2024-05-01T10:00:00.1234567890Z", "nothing"},
        {"2024-05-01T07:00-03:00", "2024-05-01T10:00:00Z"},
        {"2024-05-01T10:00Z", "2024-05-01T10:00:00Z"},
        {"2024-05-01T12:30:00+02:30", "2024-05-01T10:00:00Z"},
        {"2024-05-01T07:00:00-03:00", "2024-05-01T10:00:00Z"},
        {"2024-12-31T23:00:00-03:00", "2025-01-01T02:00:00Z"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        {"2023-02-29T00:00:00Z", "nothing"},
        {"2024-05-01T24:00:00Z", "nothing"},
        {"2024-05-01T10:60:00Z", "nothing"},
        {"2024-05-01T10:00:00+19:00", "nothing"},
        {"2024-05-01", "nothing"},
        {"2024-05-01T10:00:00", "nothing"},
        {"2024-05-01 10:00:00Z", "nothing"},
        // RFC 1123
        {"Wed, 01 May 2024 10:00:00 GMT", "2024-05-01T10:00:00Z"},
        {"wed, 01 may 2024 10:00:00 gmt", "2024-05-01T10:00:00Z"},
        {"01 May 2024 10:00 GMT", "2024-05-01T10:00:00Z"},
        {"Wed, 1 May 2024 07:00:00 -0300", "2024-05-01T10:00:00Z"},
        {"Wed, 01 May 2024 10:00:00 +0000", "2024-05-01T10:00:00Z"},
        {"Thu, 01 May 2024 10:00:00 GMT", "nothing"},
        {"Wed, 01 May 2024 10:00:00 UTC", "nothing"},
        {"Wed, 01 May 2024 10:00:00", "nothing"},
        {"Wed, 01 May 24 10:00:00 GMT", "nothing"},
        {"Wed 01 May 2024 10:00:00 GMT", "nothing"},
        // nothing at all
        {"", "nothing"},
        {"   ", "nothing"},
        {"garbage", "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << "text: " << c.text;
    EXPECT_EQ(parsed(std::nullopt), "nothing");
}

TEST(LastModifiedTest, HeaderOrder) {
    using Headers = std::map<std::string, std::string>;
    struct Case {
        Headers headers;
        const char* expected;
    } cases[] = {
        {{{"Last-Modified", "Wed, 01 May 2024 10:00:00 GMT"}, {"X-Last-Modified", "1580000000000"},
          {"Date", "Thu, 02 May 2024 10:00:00 GMT"}},
         "2024-05-01T10:00:00Z"},
        {{{"Last-Modified", "garbage"}, {"X-Last-Modified", "1580000000000"}}, "2020-01-26T00:53:20Z"},
        {{{"Date", "Thu, 02 May 2024 10:00:00 GMT"}}, "2024-05-02T10:00:00Z"},
        {{{"Date", "Thu, 02 May 2024 10:00:00 GMT"}, {"X-Last-Modified-Epoch", "1580000000000"}}, "2024-05-02T10:00:00Z"},
        {{{"Date", "garbage"}, {"X-Last-Modified-Epoch", "1580000000000"}}, "2020-01-26T00:53:20Z"},
        {{{"X-Last-Modified-Epoch", "1580000000000"}}, "2020-01-26T00:53:20Z"},
        {{{"X-Last-Modified-Epoch", "0"}}, "nothing"},
        {{{"X-Last-Modified-Epoch", "-1580000000000"}}, "nothing"},
        {{{"X-Last-Modified-Epoch", "2024-05-01T10:00:00Z"}}, "nothing"},
        {{{"X-Last-Modified-Epoch", " 1580000000000"}}, "nothing"},  // not trimmed
        {{}, "nothing"},
    };
    for (const Case& c : cases) {
        auto instant = readLastModified([&](std::string_view name) -> std::optional<std::string> {
            auto it = c.headers.find(std::string(name));
            if (it == c.headers.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(instant ? toIsoString(*instant) : "nothing", c.expected)
            << (c.headers.empty() ? "no headers" : c.headers.begin()->first + ": " + c.headers.begin()->second);
    }
}

TEST(LastModifiedTest, ALookupThatThrowsGivesNothing) {
    auto instant = readLastModified([](std::string_view) -> std::optional<std::string> { throw std::runtime_error("x"); });
    EXPECT_FALSE(instant);
}

}  // namespace
