#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace atualizador::util {

// The machine's local time (Windows honours its zone settings; Wine honours TZ).
std::tm toLocalTm(std::chrono::system_clock::time_point t);

// A SimpleDateFormat-like subset: yyyy, MM, dd, HH, mm, ss, SSS; other characters are literal.
std::string formatLocal(std::chrono::system_clock::time_point t, const std::string& pattern);

}  // namespace atualizador::util
