#include "atualizador/remote/HttpClient.h"

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/remote/HttpUrl.h"
#include "atualizador/remote/WinHttpError.h"
#include "atualizador/remote/WinHttpHandle.h"
#include "atualizador/remote/WinHttpRequest.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Text.h"

namespace atualizador::remote {

namespace {
constexpr const wchar_t* kUserAgent = L"atualizador";
}

struct HttpClient::Session {
    ScopedHInternet handle;
};

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout)
    : connectTimeout_(connectTimeout), session_(std::make_unique<Session>()) {
    ScopedHInternet& session = session_->handle;
    // The automatic proxy type (Windows 8.1 and later) follows the system's proxy settings; older
    // systems refuse it, and get WinHTTP's own proxy configuration instead.
    session.reset(::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session) {
        session.reset(::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    }
    if (!session) throw exceptions::IOException("Não foi possível iniciar o cliente HTTP: " + winHttpErrorText(::GetLastError()));
}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::send(const HttpRequest& request) {
    HttpUrl url = HttpUrl::parse(request.url);
    if (util::isInterrupted()) throw exceptions::InterruptedException();
    auto deadline = std::chrono::steady_clock::now() + request.requestTimeout;
    std::wstring method = util::widen(request.method);
    std::shared_ptr<WinHttpRequest> exchange =
        WinHttpRequest::open(session_->handle.get(), url, method, connectTimeout_, request.requestTimeout);
    try {
        std::wstring headers;
        for (const auto& [name, value] : request.headers) headers += util::widen(name) + L": " + util::widen(value) + L"\r\n";
        exchange->send(headers, deadline);
        return HttpResponse(exchange, method != L"HEAD");
    } catch (...) {
        exchange->close();
        throw;
    }
}

}  // namespace atualizador::remote
