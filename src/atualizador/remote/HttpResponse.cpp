#include "atualizador/remote/HttpResponse.h"

#include "atualizador/exceptions/IOException.h"
#include "atualizador/remote/WinHttpRequest.h"
#include "atualizador/util/DecimalInteger.h"
#include "atualizador/util/Ascii.h"
#include "atualizador/util/Text.h"

namespace atualizador::remote {

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseHeaderBlock(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> out;
    bool statusLine = true;
    while (!block.empty()) {
        size_t end = block.find("\r\n");
        std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        if (statusLine) {
            statusLine = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        out.emplace_back(std::string(trimBlanks(line.substr(0, colon))), std::string(trimBlanks(line.substr(colon + 1))));
    }
    return out;
}

HttpResponse::HttpResponse(std::shared_ptr<WinHttpRequest> request, bool bodyExpected) : request_(std::move(request)) {
    status_ = static_cast<int>(request_->statusCode());
    headers_ = parseHeaderBlock(util::narrow(request_->rawHeaders()));
    // No body follows a 1xx, 204 or 304 answer whatever its headers say, nor one to HEAD.
    bodyExpected = bodyExpected && status_ >= 200 && status_ != 204 && status_ != 304;
    if (bodyExpected && !header("Transfer-Encoding")) {
        if (auto text = header("Content-Length")) {
            auto length = util::parseDecimalInt64(*text);
            if (length && *length >= 0 && (*text)[0] != '+' && (*text)[0] != '-') contentLength_ = length;
        }
    }
    if (!bodyExpected) ended_ = true;
}

HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;

HttpResponse::~HttpResponse() { close(); }

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers_) {
        if (util::equalsIgnoreAsciiCase(key, name)) return value;
    }
    return std::nullopt;
}

std::size_t HttpResponse::read(char* out, std::size_t max) {
    if (ended_ || max == 0) return 0;
    if (!request_) throw exceptions::IOException("Resposta HTTP já fechada");
    std::size_t n = request_->read(out, max);
    received_ += static_cast<std::int64_t>(n);
    if (n == 0) {
        ended_ = true;
        // WinHTTP under Wine ends such a body quietly, as if it were complete.
        if (contentLength_ && received_ < *contentLength_) {
            throw exceptions::IOException("Conexão encerrada antes do fim da resposta: recebidos " +
                                          std::to_string(received_) + " de " + std::to_string(*contentLength_) +
                                          " bytes");
        }
    }
    return n;
}

std::string HttpResponse::readAll() {
    std::string body;
    std::string chunk(WinHttpRequest::kReadBufferSize, '\0');
    while (std::size_t n = read(chunk.data(), chunk.size())) body.append(chunk.data(), n);
    return body;
}

void HttpResponse::close() noexcept {
    if (request_) {
        request_->close();
        request_.reset();
    }
}

}  // namespace atualizador::remote
