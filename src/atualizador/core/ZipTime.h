#pragma once

#include <cstdint>

// The time stamps that ZIP headers carry, as milliseconds since 1970-01-01T00:00:00Z.
namespace atualizador::core::ziptime {

// The MS-DOS date and time of a local header, read as local time of the machine's zone. Fields out
// of range roll over (month 0 is December of the year before, day 0 the last day of the month
// before), so that every header gives some time.
std::int64_t dosToMillis(std::uint16_t date, std::uint16_t time);

// An NTFS time (100 ns ticks since 1601-01-01T00:00:00Z), rounded down to the millisecond.
std::int64_t ntfsToMillis(std::uint64_t ticks);

// A Unix time in seconds (the extended-timestamp field).
inline std::int64_t unixToMillis(std::int64_t seconds) { return seconds * 1000; }

}  // namespace atualizador::core::ziptime
