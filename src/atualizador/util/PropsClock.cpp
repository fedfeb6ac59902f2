#include "atualizador/util/PropsClock.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>

#include "atualizador/util/LocalTime.h"

namespace atualizador::util {

namespace {

// The offset of local time from UTC at t: the local fields read as if they were UTC, minus t.
long long offsetMinutes(const std::tm& local, std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    sys_days day = year(local.tm_year + 1900) / month(static_cast<unsigned>(local.tm_mon + 1)) /
                   static_cast<unsigned>(local.tm_mday);
    sys_seconds asUtc = day + hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
    return duration_cast<minutes>(asUtc - floor<seconds>(t)).count();
}

}  // namespace

LocalReading readSystemClock() {
    auto now = std::chrono::system_clock::now();
    LocalReading reading;
    reading.local = toLocalTm(now);
    long long offset = offsetMinutes(reading.local, now);
    reading.zone = offset == 0 ? "GMT"
                               : fmt::format("GMT{}{:02}:{:02}", offset < 0 ? '-' : '+', std::llabs(offset) / 60,
                                             std::llabs(offset) % 60);
    return reading;
}

}  // namespace atualizador::util
