#pragma once

#include <cstdint>
#include <string>

namespace atualizador::core {

// One entry of a ZIP stream, as its local file header describes it.
struct ZipEntry {
    std::string name;            // UTF-8, as stored ("docs/a.txt", "docs/")
    bool directory = false;      // the name ends with "/"
    std::int64_t declaredSize = -1;  // uncompressed size from the header; -1 when a data descriptor gives it
    // Modification time in milliseconds since 1970-01-01T00:00:00Z; 0 or less counts as none.
    std::int64_t timeMillis = 0;
};

}  // namespace atualizador::core
