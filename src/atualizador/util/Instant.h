#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace atualizador::util {

// A point on the UTC time line with nanosecond precision. Seconds and nanoseconds are kept apart:
// one 64-bit count of nanoseconds would end in 2262, and any epoch-millisecond value must fit.
struct Instant {
    std::int64_t epochSecond = 0;
    std::int32_t nano = 0;  // 0..999 999 999

    static Instant ofEpochMilli(std::int64_t millis);
    // From a civil date-time in UTC; nothing when a field is out of its range.
    static std::optional<Instant> ofUtc(int year, int month, int day, int hour, int minute, int second,
                                        std::int32_t nano = 0);
    // Milliseconds since 1970-01-01T00:00:00Z, rounded toward the past (saturating).
    std::int64_t toEpochMilli() const;
    Instant plusSeconds(std::int64_t seconds) const { return {epochSecond + seconds, nano}; }

    auto operator<=>(const Instant&) const = default;
};

// ISO-8601 in UTC: "2024-03-05T14:07:09Z"; a fraction only when not zero, in groups of three digits
// ("2024-03-05T14:07:09.120Z"); years past 9999 with "+", before year 0 with "-".
std::string toIsoString(const Instant& instant);

}  // namespace atualizador::util
