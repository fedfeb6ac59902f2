#pragma once

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "atualizador/remote/HttpUrl.h"
#include "atualizador/remote/WinHttpHandle.h"

namespace atualizador::remote {

// One WinHTTP request in asynchronous mode, driven as a sequence of blocking steps that end at
// once when the calling thread is interrupted or a deadline passes.
//
// Why asynchronous: under Wine, closing a request handle does not wake a synchronous
// WinHttpReceiveResponse or WinHttpReadData (measured: a close 300 ms into a 3 s wait for headers
// returned only when the headers came). Here the caller waits on a condition variable with its
// stop token instead, and on interruption closes the handle and leaves; WinHTTP may finish the
// abandoned step later, into memory that this object keeps alive until WinHTTP reports the handle
// closed (WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING). Since WinHTTP holds a reference until then,
// whoever opens a request must close() it; dropping the last pointer alone does not.
class WinHttpRequest {
public:
    static constexpr std::size_t kReadBufferSize = 65536;

    // Opens the connection and request handles in an asynchronous session.
    static std::shared_ptr<WinHttpRequest> open(HINTERNET session, const HttpUrl& url, const std::wstring& method,
                                                std::chrono::milliseconds connectTimeout,
                                                std::chrono::milliseconds requestTimeout);
    ~WinHttpRequest();
    WinHttpRequest(const WinHttpRequest&) = delete;
    WinHttpRequest& operator=(const WinHttpRequest&) = delete;

    // Sends the request and waits for the status line and headers until the deadline.
    // IOException on a transport failure or time-out; InterruptedException on interruption.
    void send(const std::wstring& headers, std::chrono::steady_clock::time_point deadline);
    DWORD statusCode();
    std::wstring rawHeaders();
    // Up to `max` (at most kReadBufferSize) body bytes into `out`; 0 at the end of the body.
    std::size_t read(char* out, std::size_t max);
    // Closes the handles; an unfinished step is abandoned.
    void close() noexcept;

private:
    WinHttpRequest() : buffer_(kReadBufferSize) {}
    void begin();
    void await(std::optional<std::chrono::steady_clock::time_point> deadline);
    static void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool pending_ = false;
    DWORD error_ = 0;
    DWORD bytesRead_ = 0;
    std::vector<char> buffer_;
    std::chrono::milliseconds requestTimeout_{0};

    // Touched by the calling thread only.
    ScopedHInternet connection_;
    ScopedHInternet request_;
};

}  // namespace atualizador::remote
