#pragma once

#include <filesystem>
#include <string>

namespace atualizador::core {

// The base folder and the update settings, read anew on every call.
struct Config {
    static constexpr const char* kBasePathProperty = "zelmari.atualizador.basePath";

    static std::filesystem::path basePath();
    static std::filesystem::path libsDir();
    // The update API base URL (ends in "/api/v1"): ZELMARI_API_BASE_URL when set and not blank,
    // else the value the program was built with.
    static std::string baseHttpUrl();
    // Where the package's metadata is fetched (ends in "/"): ZELMARI_PACKAGE_BASE_URL when set and
    // not blank, else the built-in value.
    static std::string packageBaseUrl();
};

}  // namespace atualizador::core
