#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace atualizador::util {

// The local date and time that the properties file's header lines show, with the zone's
// abbreviation.
struct LocalReading {
    std::tm local{};  // tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec and tm_wday are used
    std::string zone;
};

// Where the properties store takes the current time from; tests fix it.
using PropsClock = std::function<LocalReading()>;

// The machine's clock and local zone. Windows names zones ("E. South America Standard Time") but
// has no abbreviations for them, so the zone is written as its offset from UTC at that moment:
// "GMT-03:00", or "GMT" at offset 0.
LocalReading readSystemClock();

}  // namespace atualizador::util
