#include "atualizador/util/LocalTime.h"

#include <fmt/format.h>

namespace atualizador::util {

std::tm toLocalTm(std::chrono::system_clock::time_point t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &seconds);
#else
    localtime_r(&seconds, &tm);
#endif
    return tm;
}

std::string formatLocal(std::chrono::system_clock::time_point t, const std::string& pattern) {
    // to_time_t truncates toward zero for negative times; floor keeps the millisecond field right.
    auto sinceEpoch = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch());
    auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    int millis = static_cast<int>((sinceEpoch - wholeSeconds).count());
    std::tm tm = toLocalTm(std::chrono::system_clock::time_point(wholeSeconds));

    std::string out;
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        size_t n = run(c);
        switch (c) {
            case 'y': out += n == 2 ? fmt::format("{:02}", (tm.tm_year + 1900) % 100)
                                    : fmt::format("{:04}", tm.tm_year + 1900); break;
            case 'M': out += fmt::format("{:02}", tm.tm_mon + 1); break;
            case 'd': out += fmt::format("{:02}", tm.tm_mday); break;
            case 'H': out += fmt::format("{:02}", tm.tm_hour); break;
            case 'm': out += fmt::format("{:02}", tm.tm_min); break;
            case 's': out += fmt::format("{:02}", tm.tm_sec); break;
            case 'S': out += fmt::format("{:03}", millis); break;
            default: out.append(n, c); break;
        }
        i += n;
    }
    return out;
}

}  // namespace atualizador::util
