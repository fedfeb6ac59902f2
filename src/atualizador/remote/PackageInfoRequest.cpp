#include "atualizador/remote/PackageInfoRequest.h"

#include <chrono>
#include <exception>

#include "atualizador/remote/HttpClient.h"
#include "atualizador/remote/HttpDate.h"

namespace atualizador::remote {

namespace {
constexpr std::chrono::milliseconds kConnectTimeout{15000};
constexpr std::chrono::milliseconds kHeadersTimeout{30000};
}  // namespace

core::UpdateService::PackageInfo requestPackageInfo(const std::string& url) noexcept {
    core::UpdateService::PackageInfo info;
    try {
        HttpClient client(kConnectTimeout);
        HttpRequest request;
        request.url = url;
        request.timeout = kHeadersTimeout;
        HttpResponse response = client.send(request);
        std::optional<std::string> raw = response.header("Last-Modified");
        // WinHTTP's own reading (WinHttpQueryHeaders with WINHTTP_QUERY_FLAG_SYSTEMTIME) is not
        // used: under Wine it answers success with the current time for any text (measured).
        if (raw) {
            if (auto time = parseHttpDate(*raw)) info.lastModifiedMillis = time->toEpochMilli();
        }
        info.contentLength = response.contentLength().value_or(-1);
        info.lastModifiedRaw = std::move(raw);
        response.close();
    } catch (const std::exception&) {
        info = {};
    }
    return info;
}

}  // namespace atualizador::remote
