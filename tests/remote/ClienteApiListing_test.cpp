// The folder listing against the sample update server, over loopback.
#include "atualizador/remote/ClienteApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "atualizador/util/Interruption.h"
#include "support/Failures.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

using atualizador::core::RemoteClient;
using atualizador::remote::ClienteApi;
using atualizador::remote::ClienteApiSettings;
using atualizador::testing::described;
using atualizador::testing::failureOf;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using nlohmann::json;
using namespace std::chrono_literals;
using RemoteJar = RemoteClient::RemoteJar;

namespace {

const char* const kIO = "atualizador.exceptions.IOException: ";

class ClienteApiListingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TempDir();
        writeFile(root->path() / L"sistema" / L"lib" / L"a.jar", std::string(1024, 'a'));
        writeFile(root->path() / L"sistema" / L"lib" / L"b.jar", std::string(2048, 'b'));
        writeFile(root->path() / L"sistema" / L"outra.txt", "x");
        server = new UpdateServer(root->path());
    }
    static void TearDownTestSuite() {
        delete server;
        delete root;
    }
    void SetUp() override { server->control({{"clearRequests", true}}); }

    // Scripted answers of the listing path, in order.
    static void answers(json list, bool repeat = false) {
        server->control({{"clearRequests", true},
                         {"rules", {{{"path", "/api/v1/ftp/folder"}, {"responses", list}, {"repeat", repeat}}}}});
    }
    static std::vector<RemoteJar> list(ClienteApiSettings settings = {}) {
        return ClienteApi(server->apiBaseUrl(), settings).listLibFolderWithSize();
    }

    static TempDir* root;
    static UpdateServer* server;
};
TempDir* ClienteApiListingTest::root = nullptr;
UpdateServer* ClienteApiListingTest::server = nullptr;

TEST_F(ClienteApiListingTest, ListsTheLibFolderWithTheExactRequest) {
    EXPECT_EQ(list(), (std::vector<RemoteJar>{{"a.jar", 1024}, {"b.jar", 2048}}));
    json requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["path"], "/api/v1/ftp/folder");
    EXPECT_EQ(requests[0]["query"], "directory=sistema%2Flib");
    EXPECT_EQ(requests[0]["headers"]["Accept"], "application/json");
}

TEST_F(ClienteApiListingTest, RowMapping) {
    struct Row {
        const char* json;
        RemoteJar expected;
    } rows[] = {
        {R"({"name":"a.jar","size":1024})", {"a.jar", 1024}},
        {R"({"name":"b.jar","size":"2048"})", {"b.jar", 2048}},
        {R"({"size":10})", {"", 10}},
        {R"({"name":null,"size":1})", {"", 1}},
        {R"({"name":"c.jar"})", {"c.jar", 0}},
        {R"({"name":"c.jar","size":null})", {"c.jar", 0}},
        {R"({"name":"s","size":"+10"})", {"s", 10}},
        {R"({"name":"s","size":"-10"})", {"s", -10}},
        {R"({"name":"s","size":" 10"})", {"s", 0}},
        {R"({"name":"s","size":"10 "})", {"s", 0}},
        {R"({"name":"s","size":"10.0"})", {"s", 0}},
        {R"({"name":"s","size":"1e3"})", {"s", 0}},
        {R"({"name":"s","size":""})", {"s", 0}},
        {R"({"name":"s","size":"9223372036854775807"})", {"s", 9223372036854775807}},
        {R"({"name":"s","size":"9223372036854775808"})", {"s", 0}},
        {R"({"name":"n","size":10.9})", {"n", 10}},
        {R"({"name":"n","size":12.9})", {"n", 12}},
        {R"({"name":"n","size":-0.5})", {"n", 0}},
        {R"({"name":"n","size":-5})", {"n", -5}},
        {R"({"name":"n","size":1e3})", {"n", 1000}},
        {R"({"name":"n","size":9223372036854775807})", {"n", 9223372036854775807}},
        {R"({"name":"v","size":true})", {"v", 0}},
        {R"({"name":"v","size":false})", {"v", 0}},
        {R"({"name":"v","size":{"a":1}})", {"v", 0}},
        {R"({"name":"v","size":[1]})", {"v", 0}},
        {R"({"name":"extra.jar","size":5,"modified":"2024-05-01T10:00:00Z","dir":false})", {"extra.jar", 5}},
        {R"({"name":"a.jar","size":1})", {"a.jar", 1}},  // same name again: kept
        {R"({"name":123,"size":1})", {"123", 1}},
        {R"({"name":" com espaço ç.jar ","size":1})", {" com espaço ç.jar ", 1}},
    };
    std::string body = "[";
    std::vector<RemoteJar> expected;
    for (const Row& row : rows) {
        if (body.size() > 1) body += ',';
        body += row.json;
        expected.push_back(row.expected);
    }
    answers({{{"body", body + "]"}}});
    std::vector<RemoteJar> got = list();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << rows[i].json << " -> " << got[i].toString();
}

TEST_F(ClienteApiListingTest, EmptyArray) {
    answers({{{"body", "[]"}}});
    EXPECT_TRUE(list().empty());
}

TEST_F(ClienteApiListingTest, StatusOtherThan200FailsWithTheBody) {
    const std::string listing = R"([{"name":"a.jar","size":1}])";
    struct Case {
        json answer;
        std::string message;
    } cases[] = {
        {{{"status", 404}, {"body", "Pasta não encontrada"}}, "Erro HTTP ao listar pasta remota: 404 - Pasta não encontrada"},
        {{{"status", 500}, {"body", listing}}, "Erro HTTP ao listar pasta remota: 500 - " + listing},
        {{{"status", 201}, {"body", listing}}, "Erro HTTP ao listar pasta remota: 201 - " + listing},
        {{{"status", 204}}, "Erro HTTP ao listar pasta remota: 204 - "},
        {{{"status", 301}, {"body", "movido"}, {"headers", {{"Location", "/api/v1/ftp/folder?directory=sistema%2Flib"}}}},
         "Erro HTTP ao listar pasta remota: 301 - movido"},
    };
    for (const Case& c : cases) {
        answers({c.answer});
        EXPECT_EQ(described(failureOf([] { list(); })), kIO + c.message);
        EXPECT_EQ(server->requests().size(), 1u) << "a redirect is not followed";
    }
}

TEST_F(ClienteApiListingTest, BodyTextFollowsTheCharset) {
    const std::string cedilla = "\xC3\xA7.jar";  // "ç.jar" in UTF-8
    struct Case {
        json answer;
        std::string name;
    } cases[] = {
        {{{"charset", "ISO-8859-1"}, {"body", "[{\"name\":\"ç.jar\"}]"}}, cedilla},
        {{{"charset", "windows-1252"}, {"body", "[{\"name\":\"€ç.jar\"}]"}}, "\xE2\x82\xAC" + cedilla},
        {{{"charset", "US-ASCII"}, {"bodyBase64", "W3sibmFtZSI6IucuamFyIn1d"}}, "\xEF\xBF\xBD.jar"},  // [{"name":"\xE7.jar"}]
        {{{"contentType", "application/json"}, {"body", "[{\"name\":\"ç.jar\"}]"}}, cedilla},
        {{{"contentType", nullptr}, {"body", "[{\"name\":\"ç.jar\"}]"}}, cedilla},
        {{{"contentType", "application/json; charset=x-nenhum"}, {"body", "[{\"name\":\"ç.jar\"}]"}}, cedilla},
        {{{"contentType", "application/json"}, {"bodyBase64", "W3sibmFtZSI6IucuamFyIn1d"}}, "\xEF\xBF\xBD.jar"},
    };
    for (const Case& c : cases) {
        answers({c.answer});
        std::vector<RemoteJar> got = list();
        ASSERT_EQ(got.size(), 1u) << c.answer.dump();
        EXPECT_EQ(got[0].name(), c.name) << c.answer.dump();
    }
}

TEST_F(ClienteApiListingTest, UnreadableBodies) {
    struct Case {
        const char* body;
        bool ioError;
    } cases[] = {
        {"", true}, {"isto não é JSON", true}, {R"({"name":"a.jar"})", true}, {"[1]", true}, {R"([{"name":"a"}, "b"])", true},
        {"null", false}, {"[null]", false}, {R"([{"name":"a.jar","size":1}, null])", false},
    };
    for (const Case& c : cases) {
        answers({{{"body", c.body}}});
        std::string failure = described(failureOf([] { list(); }));
        EXPECT_EQ(failure.rfind(kIO, 0) == 0, c.ioError) << c.body << " -> " << failure;
        EXPECT_NE(failure, "no failure") << c.body;
    }
}

TEST_F(ClienteApiListingTest, BaseUrl) {
    EXPECT_EQ(ClienteApi(server->apiBaseUrl() + "///").baseApi(), server->apiBaseUrl());
    EXPECT_EQ(ClienteApi(server->apiBaseUrl() + "///").listLibFolderWithSize().size(), 2u);
    EXPECT_EQ(ClienteApi(std::nullopt).baseApi(), "");
    server->control({{"clearRequests", true}});

    const std::string port = std::to_string(server->port());
    for (std::optional<std::string> base : {std::optional<std::string>(), std::optional<std::string>(""),
                                            std::optional<std::string>("ftp://127.0.0.1:" + port + "/api/v1"),
                                            std::optional<std::string>("127.0.0.1:" + port + "/api/v1"),
                                            std::optional<std::string>("http://atualizacao.example.com/api/v1"),
                                            std::optional<std::string>("http://127.0.0.1:" + port + "/a b/api/v1")}) {
        std::string failure = described(failureOf([&] { ClienteApi(base).listLibFolderWithSize(); }));
        EXPECT_NE(failure, "no failure") << base.value_or("(none)");
        EXPECT_NE(failure.rfind(kIO, 0), 0u) << base.value_or("(none)") << " -> " << failure;
    }
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ClienteApiListingTest, TransportFailuresAreIOErrors) {
    int closedPort;
    {
        TempDir other;
        UpdateServer gone(other.path());
        closedPort = gone.port();
    }
    std::string refused = described(failureOf(
        [&] { ClienteApi("http://127.0.0.1:" + std::to_string(closedPort) + "/api/v1").listLibFolderWithSize(); }));
    EXPECT_EQ(refused.rfind(kIO, 0), 0u) << refused;

    answers({{{"cutAfter", 10}}});
    std::string cut = described(failureOf([] { list(); }));
    EXPECT_EQ(cut.rfind(kIO, 0), 0u) << cut;
}

TEST_F(ClienteApiListingTest, SlowHeadersBeyondTheRequestTimeout) {
    answers({{{"headerDelayMs", 3000}}});
    auto start = std::chrono::steady_clock::now();
    std::string failure = described(failureOf([] { list({.requestTimeout = 500ms}); }));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(failure.rfind(kIO, 0), 0u) << failure;  // waiting for the headers would have listed
    EXPECT_GE(took, 450ms);
}

TEST_F(ClienteApiListingTest, InterruptionWhileWaitingForTheAnswer) {
    // Held until the test opens the gate: only the interruption can end the wait first.
    server->closeGate("/api/v1/ftp/folder", 60s);
    std::stop_source source;
    std::exception_ptr failure;
    bool stillInterrupted = false;
    std::jthread worker([&] {
        atualizador::util::StopTokenScope scope(source.get_token());
        failure = failureOf([] { list(); });
        stillInterrupted = atualizador::util::isInterrupted();
    });
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (server->gate()["arrived"] < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    source.request_stop();
    worker.join();
    json gate = server->gate();
    server->openGate();
    EXPECT_EQ(described(failure), std::string(kIO) + "Operação interrompida");
    EXPECT_EQ(described(atualizador::testing::causeOf(failure)), "atualizador.exceptions.InterruptedException");
    EXPECT_TRUE(stillInterrupted);
    EXPECT_EQ(gate["released"], 0) << gate.dump();
}

TEST_F(ClienteApiListingTest, AlreadyInterruptedSendsNothing) {
    std::stop_source source;
    source.request_stop();
    atualizador::util::StopTokenScope scope(source.get_token());
    std::exception_ptr failure = failureOf([] { list(); });
    EXPECT_EQ(described(failure), std::string(kIO) + "Operação interrompida");
    EXPECT_EQ(described(atualizador::testing::causeOf(failure)), "atualizador.exceptions.InterruptedException");
    EXPECT_TRUE(atualizador::util::isInterrupted());
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
