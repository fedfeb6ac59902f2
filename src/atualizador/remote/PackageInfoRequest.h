#pragma once

#include <string>

#include "atualizador/core/UpdateService.h"

namespace atualizador::remote {

// Asks the package host about the package with a GET of `url` through WinHTTP and takes from the
// final answer, whatever its status: the modification time that its "Last-Modified" header gives
// as an HTTP date (0 when missing or unreadable), the Content-Length (-1 when missing) and the raw
// "Last-Modified" text. No body is read: each request is closed as soon as its headers are in, so
// that the package is not transferred twice.
//
// Redirects (301, 302, 303, 307, 308 with a Location, relative or absolute) are followed with GETs,
// at most 10 of them, and never from https to http. They are followed here, not by WinHTTP, so that
// every hop passes HttpUrl's rules (plain http only to this machine) like the first URL; the update
// API client follows none. No request headers of the program's own; 15 s to connect, 30 s from
// sending until the headers of each request. When no answer arrives at all (name resolution,
// connection, TLS, time-out, interruption), or a redirect is not followed (more than 10, https to
// http, a target that HttpUrl refuses; each logged WARN), the answer is 0, -1 and no text: this
// never fails.
core::UpdateService::PackageInfo requestPackageInfo(const std::string& url) noexcept;

}  // namespace atualizador::remote
