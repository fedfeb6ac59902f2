#include "atualizador/util/PropertiesReader.h"

namespace atualizador::util::properties {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\f'; }
bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Splits the text into logical lines: comments and empty lines dropped, continuations joined.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    // The next logical line, or false at the end of the text. firstLine is the number (from 1) of
    // the physical line where it starts.
    bool next(std::u16string& line, size_t& firstLine) {
        line.clear();
        bool skipBlanks = true;      // at the start of a line, or after a continuation
        bool continued = false;      // a continuation was taken: a line end now ends the line
        bool atLineStart = true;     // a "#" or "!" here makes a comment
        bool comment = false;
        bool oddBackslashes = false;
        bool skipLf = false;         // the LF of a CR LF that ended a continued line
        while (pos_ < bytes_.size()) {
            char16_t c = static_cast<unsigned char>(bytes_[pos_++]);
            countLine(c);
            if (skipLf) {
                skipLf = false;
                if (c == u'\n') continue;
            }
            if (skipBlanks) {
                if (isBlank(c)) continue;
                if (!continued && isLineEnd(c)) continue;
                skipBlanks = false;
            }
            if (atLineStart) {
                atLineStart = false;
                firstLine = lineNumber_;
                if (c == u'#' || c == u'!') comment = true;
            }
            if (!isLineEnd(c)) {
                if (!comment) line.push_back(c);
                oddBackslashes = c == u'\\' && !oddBackslashes;
                continue;
            }
            if (comment || line.empty()) {
                // A comment, or a continuation that led to nothing: read the next line afresh.
                comment = false;
                atLineStart = true;
                skipBlanks = true;
                continued = false;
                oddBackslashes = false;
                continue;
            }
            if (!oddBackslashes) return true;
            line.pop_back();
            skipBlanks = true;
            continued = true;
            oddBackslashes = false;
            skipLf = c == u'\r';
        }
        if (comment) return false;
        if (oddBackslashes) line.pop_back();
        return !line.empty();
    }

private:
    // Counts physical lines for the error message: the LF of a CR LF ends no line of its own.
    void countLine(char16_t c) {
        if (c == u'\r' || (c == u'\n' && !afterCr_)) ++lineNumber_;
        afterCr_ = c == u'\r';
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    size_t lineNumber_ = 1;
    bool afterCr_ = false;
};

// Resolves the escapes of a key or value. False when a "\u" lacks its four hexadecimal digits.
bool unescape(std::u16string_view raw, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size();) {
        char16_t c = raw[i++];
        if (c != u'\\' || i == raw.size()) {
            out.push_back(c);
            continue;
        }
        c = raw[i++];
        switch (c) {
            case u't': out.push_back(u'\t'); break;
            case u'n': out.push_back(u'\n'); break;
            case u'r': out.push_back(u'\r'); break;
            case u'f': out.push_back(u'\f'); break;
            case u'u': {
                if (raw.size() - i < 4) return false;
                unsigned value = 0;
                for (int k = 0; k < 4; ++k) {
                    int digit = hexValue(raw[i++]);
                    if (digit < 0) return false;
                    value = value << 4 | static_cast<unsigned>(digit);
                }
                out.push_back(static_cast<char16_t>(value));
                break;
            }
            default: out.push_back(c); break;
        }
    }
    return true;
}

}  // namespace

ReadResult read(std::string_view bytes) {
    ReadResult result;
    LineReader reader(bytes);
    std::u16string line, key, value;
    size_t lineNumber = 0;
    while (reader.next(line, lineNumber)) {
        // The key ends at the first "=", ":" or blank that no backslash escapes.
        size_t keyEnd = 0, valueStart = line.size();
        bool separator = false, escaped = false;
        for (; keyEnd < line.size(); ++keyEnd) {
            char16_t c = line[keyEnd];
            if (!escaped && (c == u'=' || c == u':')) {
                valueStart = keyEnd + 1;
                separator = true;
                break;
            }
            if (!escaped && isBlank(c)) {
                valueStart = keyEnd + 1;
                break;
            }
            escaped = c == u'\\' && !escaped;
        }
        // Blanks, one "=" or ":" unless the key ended at one, blanks again.
        for (; valueStart < line.size(); ++valueStart) {
            char16_t c = line[valueStart];
            if (isBlank(c)) continue;
            if (separator || (c != u'=' && c != u':')) break;
            separator = true;
        }
        std::u16string_view text(line);
        if (!unescape(text.substr(0, keyEnd), key) || !unescape(text.substr(valueStart), value)) {
            result.formatError = "Escape \\u malformado na linha " + std::to_string(lineNumber) +
                                 " (esperados quatro dígitos hexadecimais)";
            break;
        }
        result.entries.insert_or_assign(key, value);
    }
    return result;
}

std::string_view completeLines(std::string_view bytes) {
    size_t end = bytes.find_last_of("\r\n");
    return end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
}

}  // namespace atualizador::util::properties
