#pragma once

#include <string>

#include "atualizador/util/Instant.h"

namespace atualizador::util {

// An instant as a wall clock of a zone shows it: the instant, the zone's offset at that instant
// and, for a region zone, its id.
struct ZonedDateTime {
    Instant instant;
    int offsetSeconds = 0;  // local = instant + offset
    std::string zoneId;     // "America/Sao_Paulo"; empty for a plain offset such as UTC

    static ZonedDateTime utc(const Instant& instant);
    // The zones the program knows: "America/Sao_Paulo" (Windows' "E. South America Standard
    // Time", with the daylight-saving rules of each year). std::invalid_argument for another id.
    static ZonedDateTime inZone(const Instant& instant, const std::string& zoneId);
};

// ISO-8601: local date and time (hours:minutes, then :seconds when the seconds or the fraction
// are not zero, then a fraction of 3, 6 or 9 digits when not zero), the offset ("Z", or "-03:00")
// and a region zone's id in brackets: "2024-05-01T07:00-03:00[America/Sao_Paulo]", "2024-05-01T10:00Z".
std::string toIsoString(const ZonedDateTime& time);

// A file time: ISO-8601 in UTC, seconds always, a fraction only when not zero and without
// trailing zeros: "2024-05-01T10:00:00Z", "2024-05-01T10:00:00.12Z".
std::string toFileTimeString(const Instant& instant);

}  // namespace atualizador::util
