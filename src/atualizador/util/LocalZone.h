#pragma once

#include <cstdint>

// The machine's time zone, from its wall-clock times back to instants (util/LocalTime.h goes the
// other way).
namespace atualizador::util {

// A wall-clock date and time, fields in their normal ranges.
struct CivilTime {
    int year, month, day, hour, minute, second;
};

// The instant, in milliseconds since 1970-01-01T00:00:00Z, that the machine's zone shows as that
// date and time, by the zone's rules for that year.
std::int64_t localTimeToMillis(const CivilTime& local);

}  // namespace atualizador::util
