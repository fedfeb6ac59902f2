#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "atualizador/core/RemoteClient.h"
#include "atualizador/remote/HttpClient.h"
#include "atualizador/util/Instant.h"

namespace atualizador::remote {

// The time-outs and the back-off of a ClienteApi. The program uses the defaults; tests shorten them.
struct ClienteApiSettings {
    std::chrono::milliseconds connectTimeout{15000};
    // Until the status and headers of an answer have arrived.
    std::chrono::milliseconds requestTimeout{60000};
    // The wait after a failed download attempt N is N times this.
    std::chrono::milliseconds backoffBase{1000};
};

// The client of the update API: the listing of the server's library folder and file downloads.
// Each instance owns one HTTP client (its connections are its own) and is used by one thread at a
// time. Diagnostics of the download go to standard output and standard error, not to the log.
class ClienteApi : public core::RemoteClient {
public:
    explicit ClienteApi(std::optional<std::string> baseApi, ClienteApiSettings settings = {});

    std::vector<RemoteJar> listLibFolderWithSize() override;
    using core::RemoteClient::downloadFile;
    void downloadFile(const std::string& remotePath, const std::filesystem::path& target,
                      const ChunkCallback& onChunk) override;
    void close() override {}

    // The base URL without its trailing slashes; "" when none was given.
    const std::string& baseApi() const { return baseApi_; }

    // The response's modification time (see LastModified.h). Never throws.
    static std::optional<util::Instant> readLastModifiedFromResponse(const HttpResponse& response);
    static std::optional<util::Instant> parseLastModifiedString(std::optional<std::string_view> text);

private:
    // The whole rest of the body as UTF-8, whatever the Content-Type says; "" when there is none or
    // it cannot be read. Never throws.
    static std::string tryReadBodyAsString(HttpResponse& response) noexcept;
    HttpRequest downloadRequest(const std::string& remotePath) const;
    void transfer(HttpResponse& response, const std::filesystem::path& target, const ChunkCallback& onChunk);
    void backoff(int attempt);

    std::string baseApi_;
    ClienteApiSettings settings_;
    HttpClient client_;
};

}  // namespace atualizador::remote
