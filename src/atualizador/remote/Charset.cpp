#include "atualizador/remote/Charset.h"

#include <windows.h>

#include <array>
#include <cstdint>

#include "atualizador/util/Ascii.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/Utf8.h"

namespace atualizador::remote {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr unsigned kUtf8 = CP_UTF8;
constexpr unsigned kAscii = 20127;

// Windows code page of a character set name; 0 when the name is not one this client reads.
unsigned codePageOf(const std::string& charset) {
    struct Name {
        const char* name;
        unsigned codePage;
    };
    static const Name names[] = {
        {"utf-8", kUtf8}, {"utf8", kUtf8}, {"unicode-1-1-utf-8", kUtf8},
        {"us-ascii", kAscii}, {"ascii", kAscii}, {"iso646-us", kAscii}, {"iso_646.irv:1991", kAscii},
        {"646", kAscii}, {"cp367", kAscii}, {"ibm367", kAscii}, {"csascii", kAscii}, {"default", kAscii},
        {"iso-8859-1", 28591}, {"iso8859-1", 28591}, {"iso8859_1", 28591}, {"iso_8859-1", 28591},
        {"iso_8859_1", 28591}, {"iso_8859-1:1987", 28591}, {"latin1", 28591}, {"l1", 28591}, {"cp819", 28591},
        {"ibm819", 28591}, {"ibm-819", 28591}, {"819", 28591}, {"iso-ir-100", 28591}, {"csisolatin1", 28591},
        {"iso-8859-2", 28592}, {"iso8859_2", 28592}, {"latin2", 28592}, {"iso-8859-3", 28593},
        {"iso-8859-4", 28594}, {"iso-8859-5", 28595}, {"iso-8859-6", 28596}, {"iso-8859-7", 28597},
        {"iso-8859-8", 28598}, {"iso-8859-9", 28599}, {"latin5", 28599}, {"iso-8859-13", 28603},
        {"iso-8859-15", 28605}, {"iso8859_15", 28605}, {"latin9", 28605}, {"latin0", 28605},
        {"windows-1250", 1250}, {"cp1250", 1250}, {"windows-1251", 1251}, {"cp1251", 1251},
        {"windows-1252", 1252}, {"cp1252", 1252}, {"cp5348", 1252}, {"windows-1253", 1253}, {"cp1253", 1253},
        {"windows-1254", 1254}, {"cp1254", 1254}, {"windows-1255", 1255}, {"cp1255", 1255},
        {"windows-1256", 1256}, {"cp1256", 1256}, {"windows-1257", 1257}, {"cp1257", 1257},
        {"windows-1258", 1258}, {"cp1258", 1258}, {"koi8-r", 20866}, {"koi8_r", 20866}, {"koi8", 20866},
        {"koi8-u", 21866}, {"ibm437", 437}, {"cp437", 437}, {"437", 437}, {"ibm850", 850}, {"cp850", 850},
        {"850", 850}, {"ibm852", 852}, {"cp852", 852}, {"ibm866", 866}, {"cp866", 866},
    };
    std::string key = util::asciiLower(charset);
    for (const Name& n : names) {
        if (key == n.name) return n.codePage;
    }
    return 0;
}

// One character per byte; bytes the code page does not define read as U+FFFD.
std::array<char32_t, 256> singleByteTable(unsigned codePage) {
    std::array<char32_t, 256> table{};
    if (codePage == kAscii) {
        for (unsigned b = 0; b < 256; ++b) table[b] = b < 0x80 ? static_cast<char32_t>(b) : kReplacement;
        return table;
    }
    for (unsigned b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        wchar_t wide[2];
        int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
        table[b] = n == 1 ? static_cast<char32_t>(wide[0]) : kReplacement;
    }
    if (codePage == 1252) {
        // Windows maps the five bytes that windows-1252 leaves undefined to C1 controls.
        for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) table[b] = kReplacement;
    }
    return table;
}

}  // namespace

std::optional<std::string> charsetParameter(std::string_view contentType) {
    size_t pos = contentType.find(';');
    while (pos != std::string_view::npos) {
        size_t end = contentType.find(';', pos + 1);
        std::string_view param = contentType.substr(pos + 1, end == std::string_view::npos ? end : end - pos - 1);
        size_t eq = param.find('=');
        if (eq != std::string_view::npos && util::asciiLower(util::trim(param.substr(0, eq))) == "charset") {
            std::string value = util::trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
        pos = end;
    }
    return std::nullopt;
}

std::string decodeText(std::string_view bytes, const std::optional<std::string>& charset) {
    unsigned codePage = charset ? codePageOf(*charset) : kUtf8;
    if (codePage == 0 || codePage == kUtf8 || (codePage != kAscii && !::IsValidCodePage(codePage))) {
        return util::sanitizeUtf8(bytes);
    }
    const std::array<char32_t, 256> table = singleByteTable(codePage);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char b : bytes) util::appendUtf8(out, table[static_cast<unsigned char>(b)]);
    return out;
}

}  // namespace atualizador::remote
