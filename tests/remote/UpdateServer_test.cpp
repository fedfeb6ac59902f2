// The sample update server that the other tests run against, seen through plain WinHTTP.
#include "support/UpdateServer.h"

#include <windows.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "atualizador/remote/WinHttpHandle.h"
#include "atualizador/util/Text.h"
#include "support/TempDir.h"

using atualizador::remote::ScopedHInternet;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using nlohmann::json;

namespace {

struct Answer {
    DWORD status = 0;
    std::string headers;
    std::string body;
};

Answer get(const UpdateServer& server, const std::wstring& path) {
    ScopedHInternet session(::WinHttpOpen(L"test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0));
    ScopedHInternet connection(::WinHttpConnect(session.get(), L"127.0.0.1", static_cast<INTERNET_PORT>(server.port()), 0));
    ScopedHInternet request(::WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
    EXPECT_TRUE(::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0, 0));
    EXPECT_TRUE(::WinHttpReceiveResponse(request.get(), nullptr));
    Answer answer;
    DWORD size = sizeof answer.status;
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &answer.status, &size, WINHTTP_NO_HEADER_INDEX);
    wchar_t headers[4096];
    size = sizeof headers;
    if (::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, headers,
                              &size, WINHTTP_NO_HEADER_INDEX)) {
        answer.headers = atualizador::util::narrow(std::wstring_view(headers, size / sizeof(wchar_t)));
    }
    char buffer[8192];
    DWORD read = 0;
    while (::WinHttpReadData(request.get(), buffer, sizeof buffer, &read) && read > 0) answer.body.append(buffer, read);
    return answer;
}

class UpdateServerTest : public ::testing::Test {
protected:
    TempDir root;
    void SetUp() override {
        writeFile(root.path() / L"sistema" / L"lib" / L"a.jar", "12345");
        writeFile(root.path() / L"sistema" / L"lib" / L"b c.jar", "abc");
        writeFile(root.path() / L"Zelmari-Kesmo.zip", "PK-package");
    }
};

TEST_F(UpdateServerTest, ServesTheListingTheFilesAndThePackage) {
    UpdateServer server(root.path());
    EXPECT_EQ(server.apiBaseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/api/v1");

    Answer listing = get(server, L"/api/v1/ftp/folder?directory=sistema%2Flib");
    EXPECT_EQ(listing.status, 200u);
    EXPECT_EQ(json::parse(listing.body),
              json::parse(R"([{"name":"a.jar","size":5},{"name":"b c.jar","size":3}])"));

    Answer file = get(server, L"/api/v1/ftp/download?filePath=sistema%2Flib%2Fb+c.jar");
    EXPECT_EQ(file.status, 200u);
    EXPECT_EQ(file.body, "abc");
    EXPECT_NE(file.headers.find("Last-Modified: "), std::string::npos) << file.headers;

    Answer package = get(server, L"/pkg/Zelmari-Kesmo.zip");
    EXPECT_EQ(package.body, "PK-package");
    EXPECT_NE(package.headers.find("Content-Length: 10"), std::string::npos) << package.headers;

    EXPECT_EQ(get(server, L"/api/v1/ftp/download?filePath=..%2F..%2Fetc%2Fpasswd").status, 404u);
}

TEST_F(UpdateServerTest, ScriptedAnswersAndTheRequestLog) {
    UpdateServer server(root.path());
    server.control({{"rules",
                     {{{"path", "/api/v1/ftp/download"},
                       {"query", {{"filePath", "sistema/lib/a.jar"}}},
                       {"responses",
                        {{{"status", 503}},
                         {{"headers", {{"Last-Modified", nullptr}, {"X-Last-Modified-Epoch", "1580000000000"}}}},
                         {{"cutAfter", 2}}}}}}}});
    const std::wstring a = L"/api/v1/ftp/download?filePath=sistema%2Flib%2Fa.jar";

    Answer first = get(server, a);
    EXPECT_EQ(first.status, 503u);
    EXPECT_EQ(first.body, "erro 503");

    Answer second = get(server, a);
    EXPECT_EQ(second.body, "12345");
    EXPECT_EQ(second.headers.find("Last-Modified: "), std::string::npos) << second.headers;
    EXPECT_NE(second.headers.find("X-Last-Modified-Epoch: 1580000000000"), std::string::npos) << second.headers;

    // Wine's WinHTTP ends such a body quietly, without an error: only its length tells.
    Answer cut = get(server, a);
    EXPECT_EQ(cut.body, "12");
    EXPECT_EQ(get(server, a).body, "12345");  // the script is used up: normal answers again
    EXPECT_EQ(get(server, L"/api/v1/ftp/download?filePath=sistema%2Flib%2Fb+c.jar").status, 200u);

    json log = server.requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0]["status"], 503);
    EXPECT_EQ(log[2]["bodyLength"], 5);
    EXPECT_EQ(log[2]["bodySent"], 2);
    EXPECT_FALSE(log[2]["complete"]);
    EXPECT_TRUE(log[3]["complete"]);
    EXPECT_EQ(log[4]["query"], "filePath=sistema%2Flib%2Fb+c.jar");
}

TEST_F(UpdateServerTest, CharsetAndDelays) {
    UpdateServer server(root.path());
    server.control({{"rules",
                     {{{"path", "/api/v1/ftp/folder"},
                       {"repeat", true},
                       {"responses", {{{"charset", "ISO-8859-1"}, {"body", "[{\"name\":\"ç.jar\"}]"},
                                       {"headerDelayMs", 300}}}}}}}});
    auto start = std::chrono::steady_clock::now();
    Answer latin = get(server, L"/api/v1/ftp/folder?directory=x");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(280));
    EXPECT_EQ(latin.body, "[{\"name\":\"\xE7.jar\"}]");
    EXPECT_NE(latin.headers.find("Content-Type: application/json; charset=ISO-8859-1"), std::string::npos);
    EXPECT_EQ(get(server, L"/api/v1/ftp/folder?directory=x").body, latin.body);  // repeated
}

TEST_F(UpdateServerTest, TheGateHoldsRequestsUntilItOpensAndCountsThem) {
    UpdateServer server(root.path());
    const std::wstring a = L"/api/v1/ftp/download?filePath=sistema%2Flib%2Fa.jar";
    server.closeGate("/api/v1/ftp/download");
    std::atomic<int> answered{0};
    std::vector<std::jthread> clients;
    for (int i = 0; i < 3; ++i) {
        clients.emplace_back([&] {
            if (get(server, a).body == "12345") ++answered;
        });
    }
    json gate;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((gate = server.gate())["inFlight"] < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(gate["arrivedClosed"], 3) << gate.dump();
    EXPECT_EQ(get(server, L"/pkg/Zelmari-Kesmo.zip").body, "PK-package");  // other paths pass
    EXPECT_EQ(answered, 0);
    server.openGate();
    clients.clear();
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(get(server, a).body, "12345");
    gate = server.gate();
    EXPECT_EQ(gate, json::parse(R"({"path": "/api/v1/ftp/download", "open": true, "arrived": 4, "arrivedClosed": 3,
                                    "inFlight": 0, "peak": 3, "released": 0})"));

    // A gate that nobody opens lets each request go after its bound.
    server.closeGate("/api/v1/ftp/download", std::chrono::milliseconds(200));
    EXPECT_EQ(get(server, a).body, "12345");
    EXPECT_EQ(server.gate()["released"], 1);
}

}  // namespace
