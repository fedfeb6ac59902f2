#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "atualizador/core/RemoteClient.h"

namespace atualizador::remote {

// The rows of a folder listing's JSON text, in order. IOException when the text is not JSON, not an
// array, or holds an element that is neither an object nor null; std::invalid_argument when the
// text is the literal null or an element is null.
std::vector<core::RemoteClient::RemoteJar> readFolderListing(const std::string& json);

// One row: "name" as text ("" when absent or null); "size" as a 64-bit count (numbers truncated
// toward zero, decimal strings with an optional sign), 0 when it gives no usable size.
core::RemoteClient::RemoteJar toRemoteJar(const nlohmann::json& row);

}  // namespace atualizador::remote
