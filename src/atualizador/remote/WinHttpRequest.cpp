#include "atualizador/remote/WinHttpRequest.h"

#include <cstring>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/remote/WinHttpError.h"
#include "atualizador/util/Interruption.h"

namespace atualizador::remote {

using exceptions::IOException;

namespace {

[[noreturn]] void failWith(DWORD error) { throw IOException(winHttpErrorText(error)); }

DWORD millis(std::chrono::milliseconds d) {
    return d.count() <= 0 ? 0 : d.count() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(d.count());
}

}  // namespace

std::shared_ptr<WinHttpRequest> WinHttpRequest::open(HINTERNET session, const HttpUrl& url, const std::wstring& method,
                                                     std::chrono::milliseconds connectTimeout,
                                                     std::chrono::milliseconds requestTimeout) {
    std::shared_ptr<WinHttpRequest> self(new WinHttpRequest());
    self->requestTimeout_ = requestTimeout;
    self->connection_.reset(::WinHttpConnect(session, url.host.c_str(), url.port, 0));
    if (!self->connection_) failWith(::GetLastError());
    self->request_.reset(::WinHttpOpenRequest(self->connection_.get(), method.c_str(), url.pathAndQuery.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              url.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!self->request_) failWith(::GetLastError());
    HINTERNET request = self->request_.get();

    // The connect time-out bounds setting up the connection; the send and receive time-outs bound
    // each network step, so that WinHTTP itself also ends a step that this object has abandoned.
    // The overall deadline for the headers is kept by send().
    if (!::WinHttpSetTimeouts(request, 0, static_cast<int>(millis(connectTimeout)), static_cast<int>(millis(requestTimeout)),
                              static_cast<int>(millis(requestTimeout)))) {
        failWith(::GetLastError());
    }
    DWORD disable = WINHTTP_DISABLE_REDIRECTS;
    if (!::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable)) failWith(::GetLastError());

    if (::WinHttpSetStatusCallback(request, &WinHttpRequest::onStatus,
                                   WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                   0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        failWith(::GetLastError());
    }
    // WinHTTP holds this reference until it reports the handle closed.
    auto* keepAlive = new std::shared_ptr<WinHttpRequest>(self);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(keepAlive);
    if (!::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
        DWORD error = ::GetLastError();
        delete keepAlive;
        failWith(error);
    }
    return self;
}

WinHttpRequest::~WinHttpRequest() { close(); }

void WinHttpRequest::close() noexcept {
    request_.reset();
    connection_.reset();
}

void CALLBACK WinHttpRequest::onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    if (context == 0) return;
    auto* keepAlive = reinterpret_cast<std::shared_ptr<WinHttpRequest>*>(context);
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        // The last notification for the handle: nothing will write into this object any more.
        delete keepAlive;
        return;
    }
    WinHttpRequest& self = **keepAlive;
    {
        std::lock_guard lock(self.mutex_);
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                self.pending_ = false;
                break;
            case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
                self.bytesRead_ = length;
                self.pending_ = false;
                break;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                self.error_ = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
                if (self.error_ == 0) self.error_ = ERROR_WINHTTP_INTERNAL_ERROR;
                self.pending_ = false;
                break;
            default:
                return;
        }
    }
    self.changed_.notify_all();
}

void WinHttpRequest::begin() {
    std::lock_guard lock(mutex_);
    pending_ = true;
    error_ = 0;
    bytesRead_ = 0;
}

void WinHttpRequest::await(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::stop_token token = util::currentStopToken();
    std::unique_lock lock(mutex_);
    auto done = [this] { return !pending_; };
    bool finished = deadline ? changed_.wait_until(lock, token, *deadline, done) : changed_.wait(lock, token, done);
    if (finished) {
        if (error_ != 0) failWith(error_);
        return;
    }
    lock.unlock();
    bool interrupted = token.stop_requested();
    close();
    if (interrupted) throw exceptions::InterruptedException();
    throw IOException("Tempo limite da requisição esgotado (" + std::to_string(requestTimeout_.count()) + " ms)");
}

void WinHttpRequest::send(const std::wstring& headers, std::chrono::steady_clock::time_point deadline) {
    if (util::isInterrupted()) {
        close();
        throw exceptions::InterruptedException();
    }
    begin();
    if (!::WinHttpSendRequest(request_.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                              static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        DWORD error = ::GetLastError();
        std::lock_guard lock(mutex_);
        pending_ = false;
        failWith(error);
    }
    await(deadline);
    begin();
    if (!::WinHttpReceiveResponse(request_.get(), nullptr)) {
        DWORD error = ::GetLastError();
        std::lock_guard lock(mutex_);
        pending_ = false;
        failWith(error);
    }
    await(deadline);
}

DWORD WinHttpRequest::statusCode() {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        failWith(::GetLastError());
    }
    return status;
}

std::wstring WinHttpRequest::rawHeaders() {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) failWith(::GetLastError());
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, text.data(),
                               &size, WINHTTP_NO_HEADER_INDEX)) {
        failWith(::GetLastError());
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

std::size_t WinHttpRequest::read(char* out, std::size_t max) {
    if (max > buffer_.size()) max = buffer_.size();
    // Wine completes WinHttpReadData inside the call whenever data has arrived, so a slow body
    // never leaves a read pending for the stop token to cut short: ask before every read.
    if (util::isInterrupted()) {
        close();
        throw exceptions::InterruptedException();
    }
    begin();
    if (!::WinHttpReadData(request_.get(), buffer_.data(), static_cast<DWORD>(max), nullptr)) {
        DWORD error = ::GetLastError();
        std::lock_guard lock(mutex_);
        pending_ = false;
        failWith(error);
    }
    await(std::nullopt);
    std::size_t n = bytesRead_;
    std::memcpy(out, buffer_.data(), n);
    return n;
}

}  // namespace atualizador::remote
