#include "atualizador/remote/LibFolderListing.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/DecimalInteger.h"

namespace atualizador::remote {

using core::RemoteClient;
using nlohmann::json;

namespace {

std::string textOf(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::int64_t sizeOf(const json& value) {
    switch (value.type()) {
        case json::value_t::number_integer:
            return value.get<std::int64_t>();
        case json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            return n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(n) : 0;
        }
        case json::value_t::number_float: {
            double d = std::trunc(value.get<double>());
            // 2^63 is exactly representable; anything from it upward does not fit.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
            return static_cast<std::int64_t>(d);
        }
        case json::value_t::string:
            return util::parseDecimalInt64(value.get_ref<const std::string&>()).value_or(0);
        default:
            return 0;
    }
}

}  // namespace

RemoteClient::RemoteJar toRemoteJar(const json& row) {
    auto name = row.find("name");
    std::string text = name == row.end() || name->is_null() ? std::string() : textOf(*name);
    auto size = row.find("size");
    return RemoteClient::RemoteJar(std::move(text), size == row.end() ? 0 : sizeOf(*size));
}

std::vector<RemoteClient::RemoteJar> readFolderListing(const std::string& text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw exceptions::IOException(std::string("Listagem remota não é JSON válido: ") + e.what(), std::current_exception());
    }
    if (document.is_null()) throw std::invalid_argument("Listagem remota nula");
    if (!document.is_array()) {
        throw exceptions::IOException(std::string("Listagem remota não é um array JSON, mas ") + document.type_name());
    }
    std::vector<RemoteClient::RemoteJar> rows;
    rows.reserve(document.size());
    for (size_t i = 0; i < document.size(); ++i) {
        const json& row = document[i];
        if (row.is_null()) throw std::invalid_argument("Linha nula na listagem remota (índice " + std::to_string(i) + ")");
        if (!row.is_object()) {
            throw exceptions::IOException("Linha da listagem remota não é um objeto JSON (índice " + std::to_string(i) +
                                          "): " + row.dump());
        }
        rows.push_back(toRemoteJar(row));
    }
    return rows;
}

}  // namespace atualizador::remote
