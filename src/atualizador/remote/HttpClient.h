#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atualizador/remote/HttpResponse.h"

namespace atualizador::remote {

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // absolute http or https URL
    std::vector<std::pair<std::string, std::string>> headers;
    // From sending until the status and headers have arrived; the body is then read with no overall
    // limit (each read still fails after this long without data).
    std::chrono::milliseconds requestTimeout{60000};
};

// One HTTP client: a WinHTTP session with the system's proxy settings, TLS with certificate and
// host-name checks (Windows' certificate store), redirects not followed. Its connections are its
// own. Every wait ends at once when the calling thread is interrupted.
class HttpClient {
public:
    explicit HttpClient(std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(15000));
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and waits for the status and headers.
    //   std::invalid_argument: the URL is not an https URL with a host, nor http to this machine
    //     (nothing was sent);
    //   IOException: no connection, TLS failure, time-out, broken exchange;
    //   InterruptedException: the thread was interrupted before or while waiting.
    HttpResponse send(const HttpRequest& request);

private:
    // The WinHTTP session, kept out of this header so that the users of the client (ClienteApi's,
    // up to the window's binding of it) do not see <winhttp.h>.
    struct Session;
    std::chrono::milliseconds connectTimeout_;
    std::unique_ptr<Session> session_;
};

}  // namespace atualizador::remote
