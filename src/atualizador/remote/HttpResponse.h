#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace atualizador::remote {

class WinHttpRequest;

// A response whose status and headers have arrived; the body is read as a stream.
class HttpResponse {
public:
    HttpResponse(std::shared_ptr<WinHttpRequest> request, bool bodyExpected);
    HttpResponse(HttpResponse&&) noexcept;
    HttpResponse& operator=(HttpResponse&&) noexcept;
    ~HttpResponse();

    int status() const { return status_; }
    // The first value of a header, found without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    // The announced Content-Length; nothing when absent, unreadable or the body is chunked.
    std::optional<std::int64_t> contentLength() const { return contentLength_; }

    // Up to `max` body bytes (at most 65536 per call); 0 at the end of the body. IOException on a
    // transport failure, including a body that ends before its announced length;
    // InterruptedException when the thread is interrupted.
    std::size_t read(char* out, std::size_t max);
    // The rest of the body, whole.
    std::string readAll();
    // Ends the exchange; the rest of the body is not transferred.
    void close() noexcept;

private:
    std::shared_ptr<WinHttpRequest> request_;
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::optional<std::int64_t> contentLength_;
    std::int64_t received_ = 0;
    bool ended_ = false;
};

// The header lines of a raw header block ("HTTP/1.1 200 OK\r\nName: value\r\n..."): names as
// sent, values without surrounding blanks, in order.
std::vector<std::pair<std::string, std::string>> parseHeaderBlock(std::string_view block);

}  // namespace atualizador::remote
