// libFuzzer target for the properties grammar: any bytes must read without a crash, and whatever
// entries they give must be written in the escaped form (ASCII only) and read back unchanged, with
// the writing of that reading giving the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "atualizador/util/PropertiesReader.h"
#include "atualizador/util/PropertiesWriter.h"

namespace properties = atualizador::util::properties;

namespace {

std::string write(const properties::PropertyMap& entries, std::string_view lineEnd) {
    std::string text = "#19/12/2026 08:45:02";
    text += lineEnd;
    for (const auto& [key, value] : entries) properties::writeEntry(text, key, value, lineEnd);
    return text;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    properties::ReadResult first = properties::read(bytes);
    if (first.formatError) check(first.formatError->find("linha ") != std::string::npos);

    std::string_view lineEnd = size % 2 ? "\r\n" : "\n";
    std::string written = write(first.entries, lineEnd);
    for (unsigned char c : written) check((c >= 0x20 && c <= 0x7E) || c == '\n' || c == '\r');

    properties::ReadResult again = properties::read(written);
    check(!again.formatError);
    check(again.entries == first.entries);
    check(write(again.entries, lineEnd) == written);

    check(properties::completeLines(bytes).size() <= bytes.size());
    return 0;
}
