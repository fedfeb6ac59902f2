#include "atualizador/core/ZipTime.h"

#include "atualizador/util/CivilDate.h"
#include "atualizador/util/FileTime.h"
#include "atualizador/util/LocalZone.h"

namespace atualizador::core::ziptime {

std::int64_t dosToMillis(std::uint16_t date, std::uint16_t time) {
    const int year = ((date >> 9) & 0x7f) + 1980;
    const int month = (date >> 5) & 0x0f;  // 0..15
    const int day = date & 0x1f;           // 0..31
    const int hour = (time >> 11) & 0x1f;  // 0..31
    const int minute = (time >> 5) & 0x3f; // 0..63
    const int second = (time & 0x1f) * 2;  // 0..62

    // Normalise as a wall clock would: months first, then days, then the time of day.
    const std::int64_t months = static_cast<std::int64_t>(year) * 12 + (month - 1);
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = static_cast<int>(months - y * 12) + 1;
    const std::int64_t wallSeconds =
        util::daysFromCivil(y, m, day) * 86400 + hour * 3600 + minute * 60 + second;
    std::int64_t wallDays = wallSeconds / 86400;
    std::int64_t secondOfDay = wallSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        wallDays -= 1;
    }
    const util::CivilDate wall = util::civilFromDays(wallDays);
    return util::localTimeToMillis({static_cast<int>(wall.year), wall.month, wall.day, static_cast<int>(secondOfDay / 3600),
                                    static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60)});
}

std::int64_t ntfsToMillis(std::uint64_t ticks) { return util::instantOfFileTime(ticks).toEpochMilli(); }

}  // namespace atualizador::core::ziptime
