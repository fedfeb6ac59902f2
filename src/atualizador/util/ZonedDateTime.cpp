#include "atualizador/util/ZonedDateTime.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "atualizador/util/FileTime.h"

namespace atualizador::util {

namespace {

constexpr const wchar_t* kSaoPauloKey = L"E. South America Standard Time";
constexpr int kSaoPauloStandardOffset = -3 * 3600;

// The zone's entry in Windows' time-zone data (the registry's "Time Zones" list).
const std::optional<DYNAMIC_TIME_ZONE_INFORMATION>& saoPauloZone() {
    static const std::optional<DYNAMIC_TIME_ZONE_INFORMATION> zone = []() -> std::optional<DYNAMIC_TIME_ZONE_INFORMATION> {
        DYNAMIC_TIME_ZONE_INFORMATION entry{};
        for (DWORD i = 0; ::EnumDynamicTimeZoneInformation(i, &entry) == ERROR_SUCCESS; ++i) {
            if (std::wstring_view(entry.TimeZoneKeyName) == kSaoPauloKey) return entry;
        }
        return std::nullopt;
    }();
    return zone;
}

bool toSystemTime(std::int64_t epochSecond, SYSTEMTIME& out) {
    if (epochSecond > 900000000000LL) return false;
    const std::optional<std::uint64_t> ticks = fileTimeOf(Instant{epochSecond, 0});
    if (!ticks) return false;
    FILETIME ft{static_cast<DWORD>(*ticks), static_cast<DWORD>(*ticks >> 32)};
    return ::FileTimeToSystemTime(&ft, &out) != 0;
}

std::optional<std::int64_t> toEpochSecond(const SYSTEMTIME& time) {
    FILETIME ft{};
    if (!::SystemTimeToFileTime(&time, &ft)) return std::nullopt;
    return instantOfFileTime((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime).epochSecond;
}

// The zone's offset at an instant, with that year's rules (the year as the zone's wall clock
// reads it, which differs from UTC's on the evening of 31 December).
std::optional<int> offsetAt(DYNAMIC_TIME_ZONE_INFORMATION zone, std::int64_t epochSecond) {
    SYSTEMTIME utc{};
    if (!toSystemTime(epochSecond, utc)) return std::nullopt;
    WORD year = utc.wYear;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TIME_ZONE_INFORMATION rules{};
        SYSTEMTIME local{};
        if (!::GetTimeZoneInformationForYear(year, &zone, &rules) ||
            !::SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) {
            return std::nullopt;
        }
        auto localSecond = toEpochSecond(local);
        if (!localSecond) return std::nullopt;
        if (local.wYear == year) return static_cast<int>(*localSecond - epochSecond);
        year = local.wYear;
    }
    return std::nullopt;
}

std::string offsetText(int seconds) {
    if (seconds == 0) return "Z";
    char text[16];
    int total = std::abs(seconds);
    if (total % 60 != 0) {
        std::snprintf(text, sizeof text, "%c%02d:%02d:%02d", seconds < 0 ? '-' : '+', total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%c%02d:%02d", seconds < 0 ? '-' : '+', total / 3600, total / 60 % 60);
    }
    return text;
}

}  // namespace

ZonedDateTime ZonedDateTime::utc(const Instant& instant) { return {instant, 0, ""}; }

ZonedDateTime ZonedDateTime::inZone(const Instant& instant, const std::string& zoneId) {
    if (zoneId != "America/Sao_Paulo") throw std::invalid_argument("Unknown time-zone ID: " + zoneId);
    // Without the zone in the system's data (it has been there since Windows Vista), its
    // standard offset, which has been its offset all year round since 2019.
    std::optional<int> offset;
    if (const auto& zone = saoPauloZone()) offset = offsetAt(*zone, instant.epochSecond);
    return {instant, offset.value_or(kSaoPauloStandardOffset), zoneId};
}

std::string toIsoString(const ZonedDateTime& time) {
    // The instant's ISO text of the wall clock: "yyyy-MM-ddTHH:mm:ss[.fff]Z" without its "Z".
    std::string local = toIsoString(time.instant.plusSeconds(time.offsetSeconds));
    local.pop_back();
    if (time.instant.nano == 0 && local.compare(local.size() - 3, 3, ":00") == 0) local.resize(local.size() - 3);
    local += offsetText(time.offsetSeconds);
    if (!time.zoneId.empty()) local += "[" + time.zoneId + "]";
    return local;
}

std::string toFileTimeString(const Instant& instant) {
    std::string text = toIsoString(instant);
    if (instant.nano == 0) return text;
    text.pop_back();  // "Z"
    while (text.back() == '0') text.pop_back();
    return text + "Z";
}

}  // namespace atualizador::util
