#include "support/UpdateServer.h"

#include "support/HostProcess.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "atualizador/remote/WinHttpHandle.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/WinHandles.h"

namespace fs = std::filesystem;
using atualizador::remote::ScopedHInternet;

namespace atualizador::testing {

namespace {

struct Reply {
    DWORD status = 0;
    std::string body;
};

// A plain synchronous exchange with the server, for the harness's own control requests.
Reply exchange(int port, const wchar_t* method, const std::wstring& path, const std::string& body = {}) {
    ScopedHInternet session(::WinHttpOpen(L"UpdateServerHarness", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) throw std::runtime_error("WinHttpOpen failed");
    ::WinHttpSetTimeouts(session.get(), 10000, 10000, 10000, 10000);
    ScopedHInternet connection(::WinHttpConnect(session.get(), L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0));
    ScopedHInternet request(connection ? ::WinHttpOpenRequest(connection.get(), method, path.c_str(), nullptr,
                                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                                       : nullptr);
    if (!request) throw std::runtime_error("WinHttpOpenRequest failed");
    const wchar_t* headers = body.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : L"Content-Type: application/json";
    if (!::WinHttpSendRequest(request.get(), headers, body.empty() ? 0 : static_cast<DWORD>(-1L),
                              const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                              static_cast<DWORD>(body.size()), 0) ||
        !::WinHttpReceiveResponse(request.get(), nullptr)) {
        throw std::runtime_error("update server request failed: " + util::win32ErrorText(::GetLastError()));
    }
    Reply reply;
    DWORD size = sizeof(reply.status);
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &reply.status, &size, WINHTTP_NO_HEADER_INDEX);
    char buffer[65536];
    DWORD read = 0;
    while (::WinHttpReadData(request.get(), buffer, sizeof buffer, &read) && read > 0) reply.body.append(buffer, read);
    return reply;
}

struct SocketTraits {
    static SOCKET invalid() noexcept { return INVALID_SOCKET; }
    static void close(SOCKET s) noexcept { ::closesocket(s); }
};

// A connection that the server holds for its whole life and ends with when it closes: Wine gives
// a Linux child no way to notice that the Windows program that started it is gone.
util::ScopedGeneric<SOCKET, SocketTraits> openLifeline(int port) {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw std::runtime_error("WSAStartup failed");
    util::ScopedGeneric<SOCKET, SocketTraits> s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    const char request[] = "GET /__lifeline HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (!s || ::connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(s.get(), request, static_cast<int>(sizeof request - 1), 0) != static_cast<int>(sizeof request - 1)) {
        throw std::runtime_error("cannot reach the update server");
    }
    return s;
}

}  // namespace

struct UpdateServer::Lifeline {
    explicit Lifeline(util::ScopedGeneric<SOCKET, SocketTraits> s) : socket(std::move(s)) {}
    util::ScopedGeneric<SOCKET, SocketTraits> socket;
};

UpdateServer::UpdateServer(const fs::path& root, const Tls& tls) : work_("update-server"), secure_(!tls.certificate.empty()) {
    fs::path portFile = work_.path() / L"port";
    std::vector<std::string> args{"--root", hostPath(root), "--port-file", hostPath(portFile),
                                  "--log", hostPath(work_.path() / L"server.log"), "--lifeline"};
    if (secure_) {
        args.insert(args.end(), {"--tls-cert", hostPath(tls.certificate), "--tls-key", hostPath(tls.key)});
    }
    startHostPython("update_server.py", args);
    if (!waitForFile(portFile, std::chrono::seconds(30))) {
        throw std::runtime_error("the update server did not start (see " + util::pathText(work_.path()) + ")");
    }
    // "PORT", or "PORT CONTROL-PORT" when the API is served over TLS: the harness's own requests
    // and the lifeline then use a plain listener of the same server.
    std::string ports = readFile(portFile);
    port_ = std::stoi(ports);
    size_t space = ports.find(' ');
    controlPort_ = space == std::string::npos ? port_ : std::stoi(ports.substr(space + 1));
    lifeline_ = std::make_unique<Lifeline>(openLifeline(controlPort_));
}

UpdateServer::~UpdateServer() {
    try {
        exchange(controlPort_, L"GET", L"/__shutdown");
    } catch (...) {
        // Closing the lifeline ends it all the same.
    }
}

std::string UpdateServer::baseUrl() const {
    return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}
std::string UpdateServer::apiBaseUrl() const { return baseUrl() + "/api/v1"; }
std::string UpdateServer::packageBaseUrl() const { return baseUrl() + "/pkg/"; }

void UpdateServer::control(const nlohmann::json& settings) {
    Reply reply = exchange(controlPort_, L"POST", L"/__control", settings.dump());
    if (reply.status != 200) throw std::runtime_error("update server control refused: " + reply.body);
}

nlohmann::json UpdateServer::requests(bool settled) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        nlohmann::json log = nlohmann::json::parse(exchange(controlPort_, L"GET", L"/__requests").body);
        bool allEnded = true;
        for (const auto& request : log) allEnded = allEnded && !request["ended"].is_null();
        if (!settled || allEnded || std::chrono::steady_clock::now() > deadline) return log;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void UpdateServer::closeGate(const std::string& path, std::chrono::milliseconds bound) {
    nlohmann::json settings{{"path", path}, {"holdMs", bound.count()}};
    Reply reply = exchange(controlPort_, L"POST", L"/__gate/close", settings.dump());
    if (reply.status != 200) throw std::runtime_error("update server gate refused: " + reply.body);
}

void UpdateServer::openGate() { exchange(controlPort_, L"POST", L"/__gate/open"); }

nlohmann::json UpdateServer::gate() const {
    return nlohmann::json::parse(exchange(controlPort_, L"GET", L"/__gate").body);
}

std::size_t countRequests(const nlohmann::json& requests, const std::string& path,
                          const std::optional<std::string>& query) {
    std::size_t n = 0;
    for (const auto& request : requests) n += request["path"] == path && (!query || request["query"] == *query);
    return n;
}

}  // namespace atualizador::testing
