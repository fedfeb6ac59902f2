#pragma once

#include <cstdint>
#include <string>

namespace atualizador::remote {

// An absolute http or https URL, split the way WinHTTP takes it.
struct HttpUrl {
    bool secure = false;
    std::wstring host;
    std::uint16_t port = 0;
    std::wstring pathAndQuery;  // "/" at least

    // Throws std::invalid_argument for a text that is not a URI, not http or https, has no host, or
    // is plain http to a host other than this machine (localhost, 127.0.0.0/8).
    static HttpUrl parse(const std::string& url);
};

}  // namespace atualizador::remote
