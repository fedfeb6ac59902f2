#include "atualizador/util/PropertiesWriter.h"

namespace atualizador::util::properties {

char toHex(int value) { return "0123456789ABCDEF"[value & 0xF]; }

void writeEscaped(std::string& writer, std::u16string_view text, bool isKey) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        switch (c) {
            case u'\t': writer += "\\t"; break;
            case u'\n': writer += "\\n"; break;
            case u'\f': writer += "\\f"; break;
            case u'\r': writer += "\\r"; break;
            case u' ':
                if (isKey || i == 0) writer += '\\';
                writer += ' ';
                break;
            case u'!': case u'#': case u':': case u'=': case u'\\':
                writer += '\\';
                writer += static_cast<char>(c);
                break;
            default:
                if (c < 0x20 || c > 0x7E) {
                    writer += "\\u";
                    writer += toHex(c >> 12);
                    writer += toHex(c >> 8);
                    writer += toHex(c >> 4);
                    writer += toHex(c);
                } else {
                    writer += static_cast<char>(c);
                }
                break;
        }
    }
}

void writeEntry(std::string& writer, std::u16string_view key, std::u16string_view value, std::string_view lineEnd) {
    writeEscaped(writer, key, true);
    writer += '=';
    writeEscaped(writer, value, false);
    writer += lineEnd;
}

}  // namespace atualizador::util::properties
