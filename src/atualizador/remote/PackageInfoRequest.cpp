#include "atualizador/remote/PackageInfoRequest.h"

#include <chrono>
#include <exception>
#include <stdexcept>

#include "atualizador/remote/HttpClient.h"
#include "atualizador/remote/HttpDate.h"
#include "atualizador/remote/HttpUrl.h"
#include "atualizador/remote/UrlReference.h"
#include "atualizador/util/Log.h"

namespace atualizador::remote {

namespace {
constexpr std::chrono::milliseconds kConnectTimeout{15000};
constexpr std::chrono::milliseconds kRequestTimeout{30000};
// WinHTTP's own default limit when it follows redirects itself; a mirror or a CDN takes one or
// two hops, so more is a loop or a broken host.
constexpr int kMaxRedirects = 10;

util::Logger& log() {
    static util::Logger& logger = util::Logger::get("atualizador.remote.PackageInfoRequest");
    return logger;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

core::UpdateService::PackageInfo infoOf(const HttpResponse& response) {
    core::UpdateService::PackageInfo info;
    std::optional<std::string> raw = response.header("Last-Modified");
    // WinHTTP's own reading (WinHttpQueryHeaders with WINHTTP_QUERY_FLAG_SYSTEMTIME) is not
    // used: under Wine it answers success with the current time for any text (measured).
    if (raw) {
        if (auto time = parseHttpDate(*raw)) info.lastModifiedMillis = time->toEpochMilli();
    }
    info.contentLength = response.contentLength().value_or(-1);
    info.lastModifiedRaw = std::move(raw);
    return info;
}

}  // namespace

core::UpdateService::PackageInfo requestPackageInfo(const std::string& url) noexcept {
    try {
        HttpClient client(kConnectTimeout);
        std::string current = url;
        for (int redirects = 0;; ++redirects) {
            HttpRequest request;
            request.url = current;
            request.requestTimeout = kRequestTimeout;
            HttpResponse response = client.send(request);
            std::optional<std::string> location;
            if (isRedirect(response.status())) location = response.header("Location");
            if (!location) {
                core::UpdateService::PackageInfo info = infoOf(response);
                response.close();
                return info;
            }
            response.close();
            if (redirects == kMaxRedirects) {
                log().warn("Mais de {} redirecionamentos ao consultar o pacote: {}", kMaxRedirects, url);
                return {};
            }
            std::string next = resolveUrlReference(current, *location);
            bool secure = false;
            try {
                secure = HttpUrl::parse(next).secure;
            } catch (const std::invalid_argument& e) {
                log().warn("Redirecionamento não seguido: {}", e.what());
                return {};
            }
            // Not from TLS to plain text: whoever is on the path could then answer for the host.
            if (!secure && HttpUrl::parse(current).secure) {
                log().warn("Redirecionamento de https para http não seguido: {} -> {}", current, next);
                return {};
            }
            current = std::move(next);
        }
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace atualizador::remote
