#include "atualizador/util/PropsHeaderDates.h"

#include <fmt/format.h>

#include "atualizador/util/EnglishDateNames.h"

namespace atualizador::util {

std::string creationDateText(const LocalReading& reading) {
    const std::tm& t = reading.local;
    // tm_wday counts from Sunday, the names from Monday.
    return fmt::format("{} {} {:02} {:02}:{:02}:{:02} {} {:04}", kDayAbbreviations[(t.tm_wday + 6) % 7],
                       kMonthAbbreviations[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, reading.zone,
                       t.tm_year + 1900);
}

std::string headerDateText(const LocalReading& reading) {
    const std::tm& t = reading.local;
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                       t.tm_min, t.tm_sec);
}

}  // namespace atualizador::util
