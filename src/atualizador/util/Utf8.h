#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Header-only: the package reader's host builds (native/, fuzz/) compile this without util's
// sources.
namespace atualizador::util {

// The UTF-8 sequence that starts at bytes[at]: its length and whether it is well formed as
// RFC 3629 has it (no overlong forms, no surrogates, nothing above U+10FFFF). An ill-formed one
// is its maximal ill-formed part, at least one byte.
struct Utf8Sequence {
    std::size_t length;
    bool wellFormed;
};

inline Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {1, true};
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    }
    if (length == 0) return {1, false};
    std::size_t k = 1;
    for (; k < length && at + k < bytes.size(); ++k) {
        const unsigned char c = byte(at + k);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
    }
    return {k, k == length};
}

inline bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = utf8SequenceAt(bytes, i);
        if (!sequence.wellFormed) return false;
        i += sequence.length;
    }
    return true;
}

inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed part.
inline std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = utf8SequenceAt(bytes, i);
        if (sequence.wellFormed) {
            out.append(bytes.substr(i, sequence.length));
        } else {
            appendUtf8(out, 0xFFFD);
        }
        i += sequence.length;
    }
    return out;
}

}  // namespace atualizador::util
