#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace atualizador::testing {

// The sample update server (tests/support/update_server.py) for one test: started on 127.0.0.1
// with a port of the system's choosing, serving `root` as the update API and as the package host;
// stopped by the destructor (and by itself when the test process goes away).
//
//   GET apiBaseUrl() + "/ftp/folder?directory=D"   JSON [{"name", "size"}] of the files in root/D
//   GET apiBaseUrl() + "/ftp/download?filePath=P"  root/P with Last-Modified and Content-Length
//   GET packageBaseUrl() + NAME                    root/NAME with Last-Modified and Content-Length
//   (HEAD: the same headers, no body; every answer also carries Date)
//
// control(json) makes it misbehave; every call replaces the previous rules and settings:
//   {
//     "delayMs": 0,              wait before the headers of every answer
//     "clearRequests": false,    forget the requests recorded so far
//     "rules": [{
//       "path": "/api/v1/ftp/download",          request path without the query
//       "query": {"filePath": "sistema/x.jar"},  optional: only requests with these (decoded) values
//       "responses": [ANSWER, ...],              one per matching request, in order; after the last
//       "repeat": false                          one, normal answers, or the last one again if true
//     }]
//   }
// ANSWER (every member optional; {} is the normal answer):
//   "status": 503                  status code; with no body given the body reads "erro 503"
//   "body": "text"                 body text, encoded with "charset" (UTF-8 when absent)
//   "bodyBase64": "..."            body bytes
//   "charset": "ISO-8859-1"        appended to the Content-Type as its charset parameter
//   "contentType": "text/plain"    the whole Content-Type; null sends none
//   "headers": {"Last-Modified": null, "X-Last-Modified-Epoch": "1580000000000",
//               "Date": ["first", "second"]}
//                                  null leaves the header out (Date included), a list repeats it
//   "contentLength": 100000        the announced length, whatever is sent
//   "cutAfter": 1024               send that many body bytes, then close the connection
//   "stallAfter": 1024             send that many body bytes, then nothing until the client closes
//   "bytesPerSecond": 10000        a slow body
//   "headerDelayMs": 3000          wait before the headers of this answer
//   "closeWithoutAnswer": true     close the connection without any answer
//   "redirect": "/pkg/b.zip"       a 302 (or "status") with this Location and a short body,
//                                  without the file's Last-Modified
//
// requests() lists every request served (control requests excepted), in arrival order:
//   {"method", "path", "query" (raw text), "headers" {name: value}, "started", "ended" (seconds on
//    the server's monotonic clock), "status", "bodyLength" (announced), "bodySent" (body bytes
//    actually written), "complete" (the whole announced body was sent)}; "ended" is null while the
//    server still answers the request (a client may have its whole body before that), so pass
//    settled = true to wait (up to 10 s) until every recorded request has ended.
//
// closeGate(path) holds every request for that path when it arrives, until openGate() or until
// `bound` has passed since it arrived (a test that fails before it opens the gate cannot hang its
// client); each call starts the counts again. gate() reports the requests for the path since then:
//   {"path", "open", "arrived", "arrivedClosed" (while the gate was closed), "inFlight" (arrived,
//    not yet answered in full), "peak" (the most in flight at once), "released" (by the bound)}
// The gate is kept apart from control(): a later control() call leaves it as it is.
class UpdateServer {
public:
    // PEM files of a certificate (with its chain) and its key: the API and the package host are
    // then served over https.
    struct Tls {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    explicit UpdateServer(const std::filesystem::path& root, const Tls& tls = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;         // "http://127.0.0.1:PORT" ("https" with Tls)
    std::string apiBaseUrl() const;      // baseUrl() + "/api/v1"
    std::string packageBaseUrl() const;  // baseUrl() + "/pkg/"

    void control(const nlohmann::json& settings);
    nlohmann::json requests(bool settled = false) const;

    void closeGate(const std::string& path, std::chrono::milliseconds bound = std::chrono::seconds(10));
    void openGate();
    nlohmann::json gate() const;

private:
    struct Lifeline;
    TempDir work_;
    bool secure_ = false;
    int port_ = 0;
    int controlPort_ = 0;
    std::unique_ptr<Lifeline> lifeline_;
};

// How many of `requests` (as requests() lists them) went to `path`, with exactly this raw query
// when one is given.
std::size_t countRequests(const nlohmann::json& requests, const std::string& path,
                          const std::optional<std::string>& query = std::nullopt);

}  // namespace atualizador::testing
