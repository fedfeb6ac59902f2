// File downloads against the sample update server, over loopback, with a shortened back-off.
#include "atualizador/remote/ClienteApi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "atualizador/util/Instant.h"
#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/WinHandles.h"
#include "support/ConsoleCapture.h"
#include "support/Failures.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;
using atualizador::remote::ClienteApi;
using atualizador::remote::ClienteApiSettings;
using atualizador::testing::causeOf;
using atualizador::testing::ConsoleCapture;
using atualizador::testing::described;
using atualizador::testing::failureOf;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using atualizador::util::Instant;
using atualizador::util::toIsoString;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::string kIO = "atualizador.exceptions.IOException: ";
constexpr auto kBackoff = 150ms;
// The expected waits grow by one base per attempt: 150, 300 and 450 ms. Tests that measure gaps
// depend on this value.
const ClienteApiSettings kFast{.backoffBase = kBackoff};

// Predictable letters, so a test can rebuild the expected bytes from the size alone. The i / 251
// term shifts the 26-letter cycle: byte 251 is 'q' (1758 % 26 = 16), where i * 7 alone would give
// 'p'. Lost or repeated blocks therefore tend to show. A shorter content is a prefix of a longer
// one.
std::string content(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// Modification time of a file.
Instant modified(const fs::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data);
    // FILETIME holds a 64-bit count of 100 ns ticks in two 32-bit halves. The high half is widened
    // before the shift, since shifting a 32-bit value by 32 is undefined.
    std::int64_t ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Moves the origin from 1601, where FILETIME starts, to 1970.
    std::int64_t sinceEpoch = ticks - 116444736000000000;
    // Ten million ticks make a second, and the rest times 100 gives nanoseconds: a rest of 1200000
    // ticks becomes 120000000 ns, the .120 expected below.
    return {sinceEpoch / 10000000, static_cast<std::int32_t>(sinceEpoch % 10000000 * 100)};
}
std::string modifiedTime(const fs::path& file) { return toIsoString(modified(file)); }

// Fixture with one server and one remote tree for the whole suite, and a fresh local folder for
// each test. A test scripts the server with answers(), runs download(), then compares the Run with
// what the server recorded. The server is shared state, so SetUp clears the recorded requests
// before each test.
class ClienteApiDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TempDir();
        writeFile(root->path() / L"sistema" / L"lib" / L"a b.jar", content(200000));
        writeFile(root->path() / L"sistema" / L"lib" / L"vazio.jar", "");
        writeFile(root->path() / L"sistema" / L"Zelmari-Kesmo.zip", content(3000));
        server = new UpdateServer(root->path());
    }
    // The server was built over root's path, so it goes first, while that TempDir still exists.
    static void TearDownTestSuite() {
        delete server;
        delete root;
    }
    void SetUp() override { server->control({{"clearRequests", true}}); }

    // Scripted answers of the download path, in order.
    static void answers(json list, bool repeat = false) {
        // Clears earlier requests too, so a test that calls this in a loop counts those of the
        // current row alone. Without repeat, the attempt after the last scripted answer gets the
        // real file; tests in which every attempt must fail pass true.
        server->control({{"clearRequests", true},
                         {"rules", {{{"path", "/api/v1/ftp/download"}, {"responses", list}, {"repeat", repeat}}}}});
    }

    struct Run {
        std::exception_ptr failure;
        // Sizes reported to the progress callback, in order and across all attempts, so after a
        // retry their sum can exceed the file size.
        std::vector<std::int64_t> chunks;
        std::vector<std::string> out, err;
        std::chrono::steady_clock::duration took{};
        std::int64_t total() const {
            std::int64_t sum = 0;
            for (auto c : chunks) sum += c;
            return sum;
        }
    };
    Run download(const std::string& remotePath, const fs::path& target, ClienteApiSettings settings = kFast,
                 std::optional<std::string> base = {}) {
        Run run;
        // A base that is given is used as it is, even if unusable; its absence selects the test
        // server.
        ClienteApi api(base ? *base : server->apiBaseUrl(), settings);
        ConsoleCapture console;
        auto start = std::chrono::steady_clock::now();
        // failureOf hands the exception back instead of letting it out, so the time and the
        // console lines are recorded for failed downloads too.
        run.failure = failureOf([&] { api.downloadFile(remotePath, target, [&](std::int64_t n) { run.chunks.push_back(n); }); });
        run.took = std::chrono::steady_clock::now() - start;
        run.out = console.out();
        run.err = console.err();
        return run;
    }
    // Milliseconds from the end of each request to the start of the next, as the server saw them.
    static std::vector<double> gaps(const json& requests) {
        // N requests give N - 1 gaps. The server's times are in seconds, hence the factor of 1000.
        std::vector<double> out;
        for (size_t i = 1; i < requests.size(); ++i) {
            out.push_back((requests[i]["started"].get<double>() - requests[i - 1]["ended"].get<double>()) * 1000);
        }
        return out;
    }
    std::string urlOf(const std::string& query) const { return server->apiBaseUrl() + "/ftp/download?" + query; }

    // Googletest builds a new fixture object for each test, so targets with the same name in
    // different tests do not meet.
    TempDir local;
    static TempDir* root;
    static UpdateServer* server;
};
TempDir* ClienteApiDownloadTest::root = nullptr;
UpdateServer* ClienteApiDownloadTest::server = nullptr;

TEST_F(ClienteApiDownloadTest, StreamsTheFileAndAppliesItsTime) {
    answers({{{"headers", {{"Last-Modified", "Wed, 01 May 2024 10:00:00 GMT"}}}}});
    fs::path target = local.path() / L"novo" / L"lib" / L"a b.jar";  // parent folders made on the way
    Run run = download("sistema/lib/a b.jar", target);

    EXPECT_EQ(described(run.failure), "no failure");
    EXPECT_EQ(readFile(target), content(200000));
    EXPECT_EQ(run.total(), 200000);
    // No empty chunk is reported, and none is larger than 64 KiB, so 200000 bytes need at least
    // four calls.
    for (auto n : run.chunks) EXPECT_TRUE(n > 0 && n <= 65536) << n;
    EXPECT_EQ(modifiedTime(target), "2024-05-01T10:00:00Z");
    EXPECT_EQ(run.out, (std::vector<std::string>{
                           "[ClienteApi] Baixando URL: " + urlOf("filePath=sistema%2Flib%2Fa+b.jar") + " (attempt 1/3)",
                           "[ClienteApi] Aplicado last-modified ao arquivo: 2024-05-01T10:00:00Z"}));
    EXPECT_TRUE(run.err.empty());

    json requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    // Form encoding: the slashes become %2F and the space becomes a plus sign.
    EXPECT_EQ(requests[0]["query"], "filePath=sistema%2Flib%2Fa+b.jar");
    EXPECT_EQ(requests[0]["headers"]["Accept"], "application/octet-stream");
}

TEST_F(ClienteApiDownloadTest, FileTimeFromTheResponse) {
    struct Case {
        json headers;
        const char* applied;  // null: no time applied
    } cases[] = {
        {{{"last-modified", "Wed, 01 May 2024 10:00:00 GMT"}}, "2024-05-01T10:00:00Z"},
        {{{"Last-Modified", "lixo"}, {"X-Last-Modified", "2024-03-05T14:07:09.12Z"}}, "2024-03-05T14:07:09.120Z"},
        {{{"Last-Modified", nullptr}, {"Date", nullptr}, {"X-Last-Modified-Epoch", "1580000000000"}}, "2020-01-26T00:53:20Z"},
        {{{"Last-Modified", {"Wed, 01 May 2024 10:00:00 GMT", "Thu, 02 May 2024 10:00:00 GMT"}}}, "2024-05-01T10:00:00Z"},
        {{{"Last-Modified", nullptr}, {"Date", nullptr}}, nullptr},
    };
    for (const Case& c : cases) {
        answers({{{"headers", c.headers}}});
        fs::path target = local.path() / L"x.zip";
        const auto before = std::chrono::system_clock::now();
        Run run = download("sistema/Zelmari-Kesmo.zip", target);
        const auto after = std::chrono::system_clock::now();
        EXPECT_EQ(described(run.failure), "no failure");
        EXPECT_EQ(readFile(target), content(3000));
        std::vector<std::string> out{"[ClienteApi] Baixando URL: " + urlOf("filePath=sistema%2FZelmari-Kesmo.zip") +
                                     " (attempt 1/3)"};
        if (c.applied) {
            out.push_back(std::string("[ClienteApi] Aplicado last-modified ao arquivo: ") + c.applied);
            EXPECT_EQ(modifiedTime(target), c.applied);
        } else {
            // the file keeps the time at which it was written (to the file system's second)
            auto seconds = [](std::chrono::system_clock::time_point t) {
                return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
            };
            EXPECT_GE(modified(target).epochSecond, seconds(before) - 1) << modifiedTime(target);
            EXPECT_LE(modified(target).epochSecond, seconds(after) + 1) << modifiedTime(target);
        }
        EXPECT_EQ(run.out, out) << c.headers.dump();
        EXPECT_TRUE(run.err.empty()) << c.headers.dump();
    }
}

TEST_F(ClienteApiDownloadTest, AFileTimeTheFileSystemRefusesStillSucceeds) {
    // FILETIME starts in 1601, so a date in 1500 cannot be stored. The refusal costs one line on
    // the error stream, not the download: the file is complete and nothing is retried.
    answers({{{"headers", {{"Last-Modified", "1500-01-01T00:00:00Z"}}}}});
    fs::path target = local.path() / L"x.zip";
    Run run = download("sistema/Zelmari-Kesmo.zip", target);
    EXPECT_EQ(described(run.failure), "no failure");
    EXPECT_EQ(readFile(target), content(3000));
    ASSERT_EQ(run.out.size(), 1u);
    ASSERT_EQ(run.err.size(), 1u);
    // Just the start is compared; the reason that follows is left open.
    EXPECT_EQ(run.err[0].rfind("[ClienteApi] Falha ao aplicar last-modified: ", 0), 0u) << run.err[0];
}

TEST_F(ClienteApiDownloadTest, EmptyBody) {
    answers({{{"headers", {{"X-Last-Modified-Epoch", "1580000000000"}, {"Last-Modified", nullptr}, {"Date", nullptr}}}}});
    fs::path target = local.path() / L"vazio.jar";
    // Old content makes the test prove that an empty body truncates the target instead of leaving
    // it alone.
    writeFile(target, "conteúdo antigo");
    Run run = download("sistema/lib/vazio.jar", target);
    EXPECT_EQ(described(run.failure), "no failure");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    // The callback is not called with zero for an empty body, but the file time is still applied.
    EXPECT_TRUE(run.chunks.empty());
    EXPECT_EQ(modifiedTime(target), "2020-01-26T00:53:20Z");
}

TEST_F(ClienteApiDownloadTest, TheTwoArgumentFormDownloadsTheSame) {
    fs::path target = local.path() / L"a.jar";
    ClienteApi api(server->apiBaseUrl(), kFast);
    // Calling through the interface makes the compiler pick from RemoteClient's own overloads, so
    // this covers the form that callers without a progress callback use.
    atualizador::core::RemoteClient& client = api;
    ConsoleCapture console;
    client.downloadFile("sistema/lib/a b.jar", target);
    console.stop();
    EXPECT_EQ(readFile(target), content(200000));
}

TEST_F(ClienteApiDownloadTest, StatusOutside200And5xxIsRetriedTwiceThenRaised) {
    struct Case {
        json answer;
        std::string failure;
    } cases[] = {
        {{{"status", 404}, {"body", "não achei"}}, "Erro HTTP ao baixar arquivo: 404 - não achei"},
        {{{"status", 204}}, "Erro HTTP ao baixar arquivo: 204 - "},
        {{{"status", 302}, {"body", ""}, {"headers", {{"Location", "/pkg/Zelmari-Kesmo.zip"}}}}, "Erro HTTP ao baixar arquivo: 302 - "},
    };
    for (const Case& c : cases) {
        answers({c.answer}, true);
        fs::path target = local.path() / L"existente.zip";
        writeFile(target, "antes");
        Run run = download("sistema/Zelmari-Kesmo.zip", target);

        EXPECT_EQ(described(run.failure), kIO + c.failure);
        EXPECT_EQ(readFile(target), "antes");
        EXPECT_EQ(run.out.size(), 3u);
        EXPECT_EQ(run.out.back(), "[ClienteApi] Baixando URL: " + urlOf("filePath=sistema%2FZelmari-Kesmo.zip") + " (attempt 3/3)");
        EXPECT_EQ(run.err, (std::vector<std::string>{
                               "[ClienteApi] Falha ao baixar (tentativa 1): " + c.failure + " - tentando novamente",
                               "[ClienteApi] Falha ao baixar (tentativa 2): " + c.failure + " - tentando novamente"}));
        EXPECT_EQ(server->requests(true).size(), 3u);
    }
}

TEST_F(ClienteApiDownloadTest, TheWaitsAfterARetriedStatusGrowWithTheAttemptAndEndWithIt) {
    // The program's own base: 1000 ms after attempt 1, 2000 ms after attempt 2, none after the
    // third answer. Each bound leaves a whole base of slack, far more than a loaded machine adds
    // between an answer and the next request, and far less than a wait too many would add.
    answers({{{"status", 404}}}, true);
    Run run = download("sistema/Zelmari-Kesmo.zip", local.path() / L"x.zip", {.backoffBase = 1000ms});
    EXPECT_EQ(described(run.failure), kIO + "Erro HTTP ao baixar arquivo: 404 - erro 404");
    json requests = server->requests(true);
    ASSERT_EQ(requests.size(), 3u);
    std::vector<double> waits = gaps(requests);
    EXPECT_GE(waits[0], 990);
    EXPECT_LT(waits[0], 2000);
    EXPECT_GE(waits[1], 1990);
    EXPECT_LT(waits[1], 3000);
    const double served = (requests[2]["ended"].get<double>() - requests[0]["started"].get<double>()) * 1000;
    const double took = std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count();
    EXPECT_LT(took - served, 3000);
}

// A 5xx takes a different path from the other statuses: it has its own message, printed for all
// three answers, and the wait comes even after the last one, before the failure is raised.
TEST_F(ClienteApiDownloadTest, ServerErrorsAreRetriedWithAWaitAfterEachAttempt) {
    answers({{{"status", 503}, {"body", "ocupado"}}}, true);
    fs::path target = local.path() / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target);

    EXPECT_EQ(described(run.failure), kIO + "Erro HTTP ao baixar arquivo: 503 - ocupado");
    EXPECT_FALSE(fs::exists(target));
    std::vector<std::string> err(3, "[ClienteApi] Erro 5xx ao baixar sistema/lib/a b.jar: 503 - ocupado");
    EXPECT_EQ(run.err, err);
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_NE(run.out[1].find(" (attempt 2/3)"), std::string::npos);
    std::vector<double> waits = gaps(server->requests(true));
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_GE(waits[0], 140);
    EXPECT_GE(waits[1], 290);
    EXPECT_GE(run.took, 900ms);  // 150 + 300 + 450, the last one after the third answer
}

TEST_F(ClienteApiDownloadTest, ServerErrorThenSuccess) {
    answers({{{"status", 500}}});
    fs::path target = local.path() / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target);
    EXPECT_EQ(described(run.failure), "no failure");
    // No body was scripted here; "erro 500" is the text the test server supplies itself.
    EXPECT_EQ(run.err, std::vector<std::string>{"[ClienteApi] Erro 5xx ao baixar sistema/lib/a b.jar: 500 - erro 500"});
    // Guards the index below. Lines after the second attempt are not fixed by this test.
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out[1], "[ClienteApi] Baixando URL: " + urlOf("filePath=sistema%2Flib%2Fa+b.jar") + " (attempt 2/3)");
    EXPECT_EQ(readFile(target), content(200000));
}

TEST_F(ClienteApiDownloadTest, ABodyCutShortIsRetriedFromTheStart) {
    answers({{{"cutAfter", 70000}}});
    fs::path target = local.path() / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target);
    EXPECT_EQ(described(run.failure), "no failure");
    EXPECT_EQ(readFile(target), content(200000));
    // The callback is not told to start again: it hears of the 70000 bytes of the first attempt
    // and then of the whole file. Code that shows progress has to cope with 270000 bytes for a
    // file of 200000.
    EXPECT_EQ(run.total(), 70000 + 200000);
    ASSERT_EQ(run.err.size(), 1u);
    EXPECT_EQ(run.err[0].rfind("[ClienteApi] Falha ao baixar (tentativa 1): ", 0), 0u) << run.err[0];
    EXPECT_NE(run.err[0].find(" - tentando novamente"), std::string::npos);
    EXPECT_GE(gaps(server->requests(true))[0], 140);
}

TEST_F(ClienteApiDownloadTest, ABodyThatStallsFailsAtTheReceiveTimeoutAndIsRetried) {
    answers({{{"stallAfter", 65536}}});
    fs::path target = local.path() / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target, {.requestTimeout = 500ms, .backoffBase = 50ms});
    EXPECT_EQ(described(run.failure), "no failure");
    EXPECT_EQ(readFile(target), content(200000));
    EXPECT_EQ(run.total(), 65536 + 200000);
    ASSERT_EQ(run.err.size(), 1u);
    EXPECT_EQ(run.err[0].rfind("[ClienteApi] Falha ao baixar (tentativa 1): ", 0), 0u) << run.err[0];
    EXPECT_GE(run.took, 500ms);
    json requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0]["complete"]);
}

TEST_F(ClienteApiDownloadTest, AFinalTransferFailureLeavesThePartialFile) {
    // The answer promises 100000 bytes and stops after 1024, so the client can tell that the body
    // is incomplete.
    answers({{{"cutAfter", 1024}, {"contentLength", 100000}}}, true);
    fs::path target = local.path() / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target);
    std::string failure = described(run.failure);
    EXPECT_EQ(failure.rfind(kIO, 0), 0u) << failure;
    EXPECT_EQ(run.err.size(), 2u);
    // 1024 bytes, not 3072: each attempt begins the file anew, and what the last one wrote is left
    // in place. A caller must not take an existing target as proof of a finished download.
    EXPECT_EQ(readFile(target), content(200000).substr(0, 1024));
    EXPECT_EQ(server->requests().size(), 3u);
}

TEST_F(ClienteApiDownloadTest, ATargetThatCannotBeOpenedFailsEachAttempt) {
    fs::path locked = local.path() / L"preso.jar";
    writeFile(locked, "em uso");
    // Share mode 0 keeps every other open of the file out until this handle is closed.
    atualizador::util::ScopedFileHandle holder(
        ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.valid());
    // The parent path exists, so this gets past the creation of folders and fails at the open,
    // unlike the case in AParentThatCannotBeCreated.
    fs::path underFile = local.path() / L"preso.jar" / L"a.jar";  // parent exists, as a file

    for (const fs::path& target : {locked, underFile}) {
        server->control({{"clearRequests", true}});
        Run run = download("sistema/lib/a b.jar", target);
        std::string failure = described(run.failure);
        EXPECT_EQ(failure.rfind(kIO, 0), 0u) << failure;
        EXPECT_EQ(run.err.size(), 2u);
        // Three requests although the target can never be opened: the open comes after the
        // request, and its failure is retried like a transfer failure.
        EXPECT_EQ(server->requests().size(), 3u);
    }
    // The handle has to go before the file can be read back.
    holder.reset();
    EXPECT_EQ(readFile(locked), "em uso");
}

TEST_F(ClienteApiDownloadTest, AParentThatCannotBeCreated) {
    writeFile(local.path() / L"arquivo", "x");
    // "arquivo" is a file, so the folder "sub" cannot be made below it.
    fs::path target = local.path() / L"arquivo" / L"sub" / L"a.jar";
    Run run = download("sistema/lib/a b.jar", target);
    EXPECT_EQ(described(run.failure), kIO + "Não foi possível criar diretório: " +
                                          atualizador::util::pathText(target.parent_path()));
    // Folders are made before the first attempt: no line is printed, nothing is sent, and there is
    // no retry.
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(server->requests().empty());
}

// Each of these bases is refused while the URL is built, before any attempt, so neither the
// attempt line nor a retry line appears. The caller gets a general message, and the
// std::invalid_argument behind it is kept as the cause.
TEST_F(ClienteApiDownloadTest, ARequestThatCannotBeBuilt) {
    for (std::optional<std::string> base : {std::optional<std::string>(), std::optional<std::string>("ftp://127.0.0.1/api/v1"),
                                            std::optional<std::string>("http:///api/v1"),
                                            std::optional<std::string>("http://atualizacao.example.com/api/v1")}) {
        Run run = download("sistema/lib/a b.jar", local.path() / L"a.jar", kFast, base.value_or(""));
        EXPECT_EQ(described(run.failure), kIO + "Erro ao construir URL de download") << base.value_or("(none)");
        std::string cause = described(causeOf(run.failure));
        EXPECT_EQ(cause.rfind("std::invalid_argument", 0), 0u) << cause;
        EXPECT_TRUE(run.out.empty());
        EXPECT_TRUE(run.err.empty());
    }
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ClienteApiDownloadTest, OtherFailuresPassOutUnchanged) {
    Run run;
    {
        ClienteApi api(server->apiBaseUrl(), kFast);
        ConsoleCapture console;
        run.failure = failureOf([&] {
            // The exception comes from the caller's callback and is not an IOException, so it must
            // not count as a failed transfer: one request, no retry line, and the same type and
            // text on the way out.
            api.downloadFile("sistema/lib/a b.jar", local.path() / L"a.jar", [](std::int64_t) { throw std::logic_error("cheio"); });
        });
        run.err = console.err();
    }
    EXPECT_EQ(described(run.failure), "std::logic_error: cheio");
    EXPECT_TRUE(run.err.empty());
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(ClienteApiDownloadTest, TheRequestTimeoutEndsAtTheHeaders) {
    // Slow headers: each attempt times out.
    answers({{{"headerDelayMs", 1500}}}, true);
    Run slowHeaders = download("sistema/lib/a b.jar", local.path() / L"a.jar", {.requestTimeout = 400ms, .backoffBase = 50ms});
    std::string failure = described(slowHeaders.failure);
    EXPECT_EQ(failure.rfind(kIO, 0), 0u) << failure;
    EXPECT_EQ(slowHeaders.err.size(), 2u);  // an attempt that waited for the headers would have succeeded

    // A slow body that takes longer than the time-out is read to its end.
    answers({{{"bytesPerSecond", 200000}}});
    Run slowBody = download("sistema/lib/a b.jar", local.path() / L"b.jar", {.requestTimeout = 400ms, .backoffBase = 50ms});
    EXPECT_EQ(described(slowBody.failure), "no failure");
    EXPECT_GE(slowBody.took, 900ms);
    EXPECT_EQ(readFile(local.path() / L"b.jar"), content(200000));
}

TEST_F(ClienteApiDownloadTest, ParallelClientsDownloadAtTheSameTime) {
    server->closeGate("/api/v1/ftp/download");
    std::vector<std::jthread> threads;
    std::atomic<int> failures{0};
    {
        ConsoleCapture console;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&, i] {
                ClienteApi api(server->apiBaseUrl(), kFast);
                if (failureOf([&] { api.downloadFile("sistema/lib/a b.jar", local.path() / std::to_wstring(i)); })) ++failures;
            });
        }
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (server->gate()["inFlight"] < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        server->openGate();
        threads.clear();
    }
    EXPECT_EQ(failures, 0);
    json gate = server->gate();
    EXPECT_EQ(gate["peak"], 3) << gate.dump();
    EXPECT_EQ(gate["released"], 0) << gate.dump();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(local.path() / std::to_wstring(i)), content(200000));
}

// --- interruption ---------------------------------------------------------------------------

struct Interrupted {
    std::exception_ptr failure;
    bool stillInterrupted = false;
    std::vector<std::string> out, err;
};

// Runs the download on a thread of its own and interrupts it once `ready` says so (polled; at
// most 30 s).
Interrupted interruptedDownload(const std::string& base, const fs::path& target, const std::function<bool()>& ready,
                                ClienteApiSettings settings = {}) {
    Interrupted result;
    std::stop_source source;
    ConsoleCapture console;
    std::jthread worker([&] {
        atualizador::util::StopTokenScope scope(source.get_token());
        ClienteApi api(base, settings);
        result.failure = failureOf([&] { api.downloadFile("sistema/lib/a b.jar", target); });
        result.stillInterrupted = atualizador::util::isInterrupted();
    });
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    source.request_stop();
    worker.join();
    result.out = console.out();
    result.err = console.err();
    return result;
}

// The client has written its first failure line, which it does just before the back-off: the
// capture sends standard error to a file, and each console line is one write.
bool failureLinePrinted() {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(::GetStdHandle(STD_ERROR_HANDLE), &size) && size.QuadPart > 0;
}

TEST_F(ClienteApiDownloadTest, InterruptedWhileWaitingForTheAnswer) {
    // Held until the test opens the gate: only the interruption can end the wait first.
    server->closeGate("/api/v1/ftp/download", 60s);
    Interrupted run = interruptedDownload(server->apiBaseUrl(), local.path() / L"a.jar",
                                          [] { return server->gate()["arrived"] >= 1; });
    json gate = server->gate();
    server->openGate();
    EXPECT_EQ(described(run.failure), kIO + "Operação interrompida");
    EXPECT_EQ(described(causeOf(run.failure)), "atualizador.exceptions.InterruptedException");
    EXPECT_TRUE(run.stillInterrupted);
    EXPECT_EQ(gate["released"], 0) << gate.dump();
    EXPECT_EQ(run.out.size(), 1u);
    EXPECT_TRUE(run.err.empty());
}

TEST_F(ClienteApiDownloadTest, AlreadyInterruptedPrintsTheFirstLineAndSendsNothing) {
    std::stop_source source;
    source.request_stop();
    atualizador::util::StopTokenScope scope(source.get_token());
    Run run = download("sistema/lib/a b.jar", local.path() / L"a.jar");
    EXPECT_EQ(described(run.failure), kIO + "Operação interrompida");
    EXPECT_EQ(described(causeOf(run.failure)), "atualizador.exceptions.InterruptedException");
    EXPECT_TRUE(atualizador::util::isInterrupted());
    EXPECT_EQ(run.out, std::vector<std::string>{"[ClienteApi] Baixando URL: " + urlOf("filePath=sistema%2Flib%2Fa+b.jar") +
                                                " (attempt 1/3)"});
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ClienteApiDownloadTest, InterruptedDuringTheBackoff) {
    struct Case {
        int status;
        std::vector<std::string> err;
    } cases[] = {
        {404, {"[ClienteApi] Falha ao baixar (tentativa 1): Erro HTTP ao baixar arquivo: 404 - erro 404 - tentando novamente"}},
        {503,
         {"[ClienteApi] Erro 5xx ao baixar sistema/lib/a b.jar: 503 - erro 503",
          "[ClienteApi] Falha ao baixar (tentativa 1): Download interrompido durante backoff - tentando novamente"}},
    };
    for (const Case& c : cases) {
        answers({{{"status", c.status}}}, true);
        // A back-off that missed the interruption would wait a minute and then ask again.
        Interrupted run = interruptedDownload(server->apiBaseUrl(), local.path() / L"a.jar", failureLinePrinted,
                                              {.backoffBase = 60000ms});
        EXPECT_EQ(described(run.failure), kIO + "Download interrompido durante backoff") << c.status;
        EXPECT_EQ(described(causeOf(run.failure)), "atualizador.exceptions.InterruptedException");
        EXPECT_TRUE(run.stillInterrupted);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(server->requests().size(), 1u) << c.status;
    }
}

TEST_F(ClienteApiDownloadTest, InterruptedWhileTheBodyArrives) {
    answers({{{"bytesPerSecond", 20000}}});  // 10 s for the body; one read of 64 KiB takes 3.3 s
    Interrupted run = interruptedDownload(server->apiBaseUrl(), local.path() / L"a.jar", [] {
        json requests = server->requests();
        return !requests.empty() && requests[0]["bodySent"].get<std::int64_t>() > 0;
    });
    EXPECT_EQ(described(run.failure), kIO + "Operação interrompida");
    EXPECT_TRUE(run.stillInterrupted);
    json requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0]["complete"]) << "the download ended before its body";
}

}  // namespace
