#include "atualizador/remote/PackageInfoRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "atualizador/util/FileTime.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

using atualizador::remote::requestPackageInfo;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using nlohmann::json;

namespace {

constexpr std::int64_t kMay2024 = 1714557600000;  // 2024-05-01T10:00:00Z
constexpr std::size_t kPackageSize = 16 << 20;

class PackageInfoRequestTest : public ::testing::Test {
protected:
    TempDir root;
    void SetUp() override {
        std::string bytes(kPackageSize, '\0');
        std::mt19937 random(7);
        for (char& c : bytes) c = static_cast<char>(random());
        writeFile(root.path() / L"pacote.zip", bytes);
        atualizador::util::setLastModified(root.path() / L"pacote.zip",
                                               atualizador::util::Instant::ofEpochMilli(kMay2024));
    }
};

// The server's record of the request, once it has ended its side of the exchange.
json recordOf(UpdateServer& server) {
    for (int i = 0; i < 100; ++i) {
        json requests = server.requests();
        if (!requests.empty() && !requests.back()["ended"].is_null()) return requests.back();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return server.requests().back();
}

TEST_F(PackageInfoRequestTest, TakesTheHeadersAndLeavesTheBody) {
    UpdateServer server(root.path());
    auto info = requestPackageInfo(server.packageBaseUrl() + "pacote.zip");
    EXPECT_EQ(info.lastModifiedMillis, kMay2024);
    EXPECT_EQ(info.contentLength, static_cast<std::int64_t>(kPackageSize));
    EXPECT_EQ(info.lastModifiedRaw, "Wed, 01 May 2024 10:00:00 GMT");

    json record = recordOf(server);
    EXPECT_EQ(record["method"], "GET");
    EXPECT_EQ(record["path"], "/pkg/pacote.zip");
    EXPECT_FALSE(record["complete"]);
    EXPECT_LT(record["bodySent"].get<std::int64_t>(), static_cast<std::int64_t>(kPackageSize / 4)) << record.dump();
    for (const auto& [name, value] : record["headers"].items()) {
        EXPECT_TRUE(name == "Host" || name == "User-Agent" || name == "Connection") << name << ": " << value;
    }
}

TEST_F(PackageInfoRequestTest, WhatEachAnswerGives) {
    UpdateServer server(root.path());
    struct Case {
        const char* name;
        json answer;
        std::string file;
        std::int64_t millis;
        std::int64_t length;
        std::optional<std::string> raw;
    } cases[] = {
        {"no Last-Modified", {{"headers", {{"Last-Modified", nullptr}}}}, "pacote.zip", 0, kPackageSize, std::nullopt},
        {"no Content-Length", {{"headers", {{"Content-Length", nullptr}}}}, "pacote.zip", kMay2024, -1,
         "Wed, 01 May 2024 10:00:00 GMT"},
        {"not an HTTP date", {{"headers", {{"Last-Modified", "2024-05-01T10:00:00Z"}}}}, "pacote.zip", 0, kPackageSize,
         "2024-05-01T10:00:00Z"},
        {"an error status", {{"status", 404}, {"body", "n\xC3\xA3o encontrado"}}, "outro.zip", 0, 15, std::nullopt},
        {"the status is not looked at",
         {{"status", 500}, {"body", "erro"}, {"headers", {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}}},
         "pacote.zip", 784111777000, 4, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"no answer at all", {{"closeWithoutAnswer", true}}, "pacote.zip", 0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.control({{"rules", {{{"path", "/pkg/" + c.file}, {"responses", {c.answer}}}}}});
        auto info = requestPackageInfo(server.packageBaseUrl() + c.file);
        EXPECT_EQ(info.lastModifiedMillis, c.millis);
        EXPECT_EQ(info.contentLength, c.length);
        EXPECT_EQ(info.lastModifiedRaw, c.raw);
    }
}

// A mirror or a CDN answers the package host's URL with a redirect: the values come from the final
// answer. Each chain starts at /pkg/inicio.zip and goes on through /pkg/pacote.zip?hop=1, 2, ...
// (one rule per hop); the last hop is the normal answer for pacote.zip.
TEST_F(PackageInfoRequestTest, FollowsRedirectsToTheFinalAnswer) {
    UpdateServer server(root.path());
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    auto chain = [](const std::vector<json>& answers) {
        json rules = json::array();
        for (size_t i = 0; i < answers.size(); ++i) {
            json rule = {{"path", i == 0 ? "/pkg/inicio.zip" : "/pkg/pacote.zip"}, {"responses", {answers[i]}}};
            if (i > 0) rule["query"] = {{"hop", std::to_string(i)}};
            rules.push_back(rule);
        }
        return rules;
    };
    auto hops = [&](int count) {
        std::vector<json> answers;
        for (int i = 1; i <= count; ++i) answers.push_back({{"redirect", "pacote.zip?hop=" + std::to_string(i)}});
        return chain(answers);
    };
    const std::string tooMany = "WARN Mais de 10 redirecionamentos ao consultar o pacote: " + server.packageBaseUrl() + "inicio.zip";
    struct Case {
        const char* name;
        json rules;
        size_t requests;
        bool answered;      // the file's values; otherwise none (0, -1, no text)
        std::string warn;  // the start of the one WARN line logged, if any
    } cases[] = {
        {"every form of Location and every redirect status",
         chain({{{"redirect", "espelho/../pacote.zip?hop=1"}},
                {{"redirect", "/pkg/pacote.zip?hop=2"}, {"status", 301}},
                {{"redirect", server.baseUrl() + "/pkg/pacote.zip?hop=3"}, {"status", 307}},
                {{"redirect", "//" + host + "/pkg/pacote.zip?hop=4"}, {"status", 308}},
                {{"redirect", "?hop=5"}, {"status", 303}}}),
         6, true, ""},
        {"ten redirects", hops(10), 11, true, ""},
        {"eleven redirects", hops(11), 11, false, tooMany},
        {"a redirect loop", json::array({{{"path", "/pkg/inicio.zip"}, {"responses", {{{"redirect", ""}}}}, {"repeat", true}}}),
         11, false, tooMany},
        {"plain http to another host", chain({{{"redirect", "http://exemplo.com.br/pacote.zip"}}}), 1, false,
         "WARN Redirecionamento não seguido: URL http só é aceita para o próprio computador"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.control({{"rules", c.rules}, {"clearRequests", true}});
        atualizador::testing::LogCapture log;
        auto info = requestPackageInfo(server.packageBaseUrl() + "inicio.zip");
        EXPECT_EQ(info.lastModifiedMillis, c.answered ? kMay2024 : 0);
        EXPECT_EQ(info.contentLength, c.answered ? static_cast<std::int64_t>(kPackageSize) : -1);
        EXPECT_EQ(info.lastModifiedRaw, c.answered ? std::optional<std::string>("Wed, 01 May 2024 10:00:00 GMT") : std::nullopt);
        json requests = server.requests(true);
        EXPECT_EQ(requests.size(), c.requests) << requests.dump();
        for (const auto& r : requests) EXPECT_EQ(r["method"], "GET");
        auto warnings = log.lines("WARN");
        if (c.warn.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(c.warn, 0), 0u) << warnings[0];
        }
    }
}

TEST_F(PackageInfoRequestTest, NoServerAndNoUrl) {
    for (const char* url : {"http://127.0.0.1:1/pkg/pacote.zip", "nada"}) {
        auto info = requestPackageInfo(url);
        EXPECT_EQ(info.lastModifiedMillis, 0) << url;
        EXPECT_EQ(info.contentLength, -1) << url;
        EXPECT_EQ(info.lastModifiedRaw, std::nullopt) << url;
    }
}

}  // namespace
