#pragma once

#include <string>

namespace atualizador::util {

// Constants shared by the engine, computed once on first use.
struct ErpUtil {
    // The zone in which the package times are written to the log ("E. South America Standard Time"
    // in Windows' own time-zone data).
    static const std::string& AMERICA_SAO_PAULO();
    // The working directory as text, followed by one backslash.
    static const std::string& PASTA_LOCAL_APP();
};

}  // namespace atualizador::util
