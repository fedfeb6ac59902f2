#pragma once

#include <string>

#include "atualizador/core/UpdateService.h"

namespace atualizador::remote {

// Asks the package host about the package with a GET of `url` through WinHTTP and takes from the
// answer, whatever its status: the modification time that its "Last-Modified" header gives as an
// HTTP date (0 when missing or unreadable), the Content-Length (-1 when missing) and the raw
// "Last-Modified" text. The body is not read: the request is closed as soon as the headers are in,
// so that the package is not transferred twice.
//
// No request headers of the program's own; 15 s to connect, 30 s from sending until the headers;
// redirects are not followed (a redirect's own headers are taken). When no answer arrives at all
// (name resolution, connection, TLS, time-out, interruption) the answer is 0, -1 and no text:
// this never fails.
core::UpdateService::PackageInfo requestPackageInfo(const std::string& url) noexcept;

}  // namespace atualizador::remote
