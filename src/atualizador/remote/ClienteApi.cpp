#include "atualizador/remote/ClienteApi.h"

#include <new>
#include <stdexcept>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/exceptions/InterruptedException.h"
#include "atualizador/remote/Charset.h"
#include "atualizador/remote/Console.h"
#include "atualizador/remote/FormEncoding.h"
#include "atualizador/remote/HttpUrl.h"
#include "atualizador/remote/LastModified.h"
#include "atualizador/remote/LibFolderListing.h"
#include "atualizador/util/ExceptionMessage.h"
#include "atualizador/util/FileWriter.h"
#include "atualizador/util/Folders.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/Utf8.h"

namespace fs = std::filesystem;

namespace atualizador::remote {

using exceptions::InterruptedException;
using exceptions::IOException;

namespace {

constexpr int kAttempts = 3;
constexpr std::size_t kReadBufferSize = 65536;
constexpr std::size_t kWriteBufferSize = 8192;
constexpr const char* kLibFolder = "sistema/lib";

std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

ClienteApi::ClienteApi(std::optional<std::string> baseApi, ClienteApiSettings settings)
    : baseApi_(withoutTrailingSlashes(baseApi.value_or(""))), settings_(settings), client_(settings.connectTimeout) {}

std::vector<core::RemoteClient::RemoteJar> ClienteApi::listLibFolderWithSize() {
    if (baseApi_.empty()) throw std::invalid_argument("URL base da API não configurada");
    HttpRequest request;
    request.url = baseApi_ + "/ftp/folder?directory=" + formEncode(kLibFolder);
    request.headers = {{"Accept", "application/json"}};
    request.requestTimeout = settings_.requestTimeout;
    int status = 0;
    std::string body;
    try {
        HttpResponse response = client_.send(request);
        status = response.status();
        std::string bytes = response.readAll();
        body = decodeText(bytes, charsetParameter(response.header("Content-Type").value_or("")));
    } catch (const InterruptedException&) {
        throw util::interruptedIOException("Operação interrompida");
    }
    if (status != 200) throw IOException("Erro HTTP ao listar pasta remota: " + std::to_string(status) + " - " + body);
    return readFolderListing(body);
}

HttpRequest ClienteApi::downloadRequest(const std::string& remotePath) const {
    HttpRequest request;
    request.url = baseApi_ + "/ftp/download?filePath=" + formEncode(remotePath);
    HttpUrl::parse(request.url);  // a URL that cannot be sent fails here, before any attempt
    request.headers = {{"Accept", "application/octet-stream"}};
    request.requestTimeout = settings_.requestTimeout;
    return request;
}

void ClienteApi::backoff(int attempt) {
    if (!util::sleepInterruptibly(settings_.backoffBase * attempt)) {
        throw util::interruptedIOException("Download interrompido durante backoff");
    }
}

void ClienteApi::downloadFile(const std::string& remotePath, const fs::path& target, const ChunkCallback& onChunk) {
    fs::path parent = target.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        if (!fs::exists(parent, ec)) {
            util::createFolders(parent, ec);
            // A parallel download may have made it in the meantime.
            if (ec && !fs::exists(parent, ec)) throw IOException("Não foi possível criar diretório: " + util::pathText(parent));
        }
    }

    std::exception_ptr recorded;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        HttpRequest request;
        try {
            request = downloadRequest(remotePath);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            throw IOException("Erro ao construir URL de download", std::current_exception());
        }
        try {
            printOut("[ClienteApi] Baixando URL: " + request.url + " (attempt " + std::to_string(attempt) + "/3)");
            HttpResponse response = client_.send(request);
            int status = response.status();
            if (status == 200) {
                transfer(response, target, onChunk);
                return;
            }
            std::string body = tryReadBodyAsString(response);
            std::string failure = "Erro HTTP ao baixar arquivo: " + std::to_string(status) + " - " + body;
            if (status < 500 || status > 599) throw IOException(failure);
            printErr("[ClienteApi] Erro 5xx ao baixar " + remotePath + ": " + std::to_string(status) + " - " + body);
            recorded = std::make_exception_ptr(IOException(failure));
            backoff(attempt);
        } catch (const InterruptedException&) {
            throw util::interruptedIOException("Operação interrompida");
        } catch (const IOException& e) {
            if (attempt == kAttempts) throw;
            printErr("[ClienteApi] Falha ao baixar (tentativa " + std::to_string(attempt) + "): " + util::messageOrNull(e) +
                     " - tentando novamente");
            recorded = std::current_exception();
            backoff(attempt);
        }
    }
    std::rethrow_exception(recorded);
}

void ClienteApi::transfer(HttpResponse& response, const fs::path& target, const ChunkCallback& onChunk) {
    std::unique_ptr<util::FileWriter> writer;
    try {
        writer = std::make_unique<util::FileWriter>(target, kWriteBufferSize, "Não foi possível truncar o arquivo");
        std::vector<char> buffer(kReadBufferSize);
        while (std::size_t n = response.read(buffer.data(), buffer.size())) {
            writer->write(buffer.data(), n);
            onChunk(static_cast<std::int64_t>(n));
        }
        writer->flush();
    } catch (...) {
        // What was written stays in the file; a failure to close now would only hide this one.
        writer.reset();
        response.close();
        throw;
    }

    if (auto time = readLastModifiedFromResponse(response)) {
        try {
            writer->setLastModified(*time);
            printOut("[ClienteApi] Aplicado last-modified ao arquivo: " + util::toIsoString(*time));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            printErr("[ClienteApi] Falha ao aplicar last-modified: " + util::messageOrNull(e));
        }
    }

    try {
        writer->close();
    } catch (...) {
        response.close();
        throw;
    }
    response.close();
}

std::string ClienteApi::tryReadBodyAsString(HttpResponse& response) noexcept {
    try {
        std::string body = util::sanitizeUtf8(response.readAll());
        response.close();
        return body;
    } catch (...) {
        response.close();
        return {};
    }
}

std::optional<util::Instant> ClienteApi::readLastModifiedFromResponse(const HttpResponse& response) {
    return readLastModified([&response](std::string_view name) { return response.header(name); });
}

std::optional<util::Instant> ClienteApi::parseLastModifiedString(std::optional<std::string_view> text) {
    return remote::parseLastModifiedString(text);
}

}  // namespace atualizador::remote
