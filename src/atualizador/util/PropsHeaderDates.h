#pragma once

#include <string>

#include "atualizador/util/PropsClock.h"

namespace atualizador::util {

// The dates of the properties file's header lines.
// "Sat Dec 19 08:45:02 BRT 2026"
std::string creationDateText(const LocalReading& reading);
// "19/12/2026 08:45:02"
std::string headerDateText(const LocalReading& reading);

}  // namespace atualizador::util
