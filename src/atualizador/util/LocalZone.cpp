#include "atualizador/util/LocalZone.h"

#if defined(_WIN32)
#include <windows.h>

#include "atualizador/util/FileTime.h"
#else
#include <ctime>
#endif

namespace atualizador::util {

#if defined(_WIN32)

std::int64_t localTimeToMillis(const CivilTime& local) {
    SYSTEMTIME wall{static_cast<WORD>(local.year), static_cast<WORD>(local.month), 0, static_cast<WORD>(local.day),
                    static_cast<WORD>(local.hour), static_cast<WORD>(local.minute), static_cast<WORD>(local.second), 0};
    SYSTEMTIME utc{};
    // The zone's rules for that very year (daylight saving has come and gone in many zones); the
    // plain call with no zone applies this year's rules to every date.
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    TIME_ZONE_INFORMATION rules{};
    bool converted = false;
    if (::GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID &&
        ::GetTimeZoneInformationForYear(static_cast<USHORT>(local.year), &zone, &rules)) {
        converted = ::TzSpecificLocalTimeToSystemTime(&rules, &wall, &utc);
    }
    if (!converted && !::TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc)) utc = wall;
    FILETIME ft{};
    if (!::SystemTimeToFileTime(&utc, &ft)) return 0;
    return instantOfFileTime((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime).toEpochMilli();
}

#else

std::int64_t localTimeToMillis(const CivilTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

#endif

}  // namespace atualizador::util
