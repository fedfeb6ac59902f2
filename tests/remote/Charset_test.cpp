/*
 * Checks how the charset name is read from a Content-Type value and how bytes in that charset
 * become UTF-8 text.
 */
#include "atualizador/remote/Charset.h"

#include <gtest/gtest.h>

using atualizador::remote::charsetParameter;
using atualizador::remote::decodeText;

namespace {

TEST(CharsetTest, ParameterOfContentType) {
    EXPECT_EQ(charsetParameter("application/json; charset=ISO-8859-1"), "ISO-8859-1");
    // The parameter name matches in any case, and the quotes, the space and the later q are not
    // part of the value.
    EXPECT_EQ(charsetParameter("application/json;CHARSET=\"utf-8\" ; q=1"), "utf-8");
    EXPECT_EQ(charsetParameter("text/plain; format=flowed; charset = latin1"), "latin1");
    EXPECT_FALSE(charsetParameter("application/json"));
    EXPECT_FALSE(charsetParameter(""));
}

TEST(CharsetTest, Decoding) {
    // U+FFFD in UTF-8, which stands for input that cannot be decoded: one for the lone FF, one for
    // the cut C3, three for ED A0 80.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::optional<std::string> charset;
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::nullopt, "a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},
        {"UTF-8", "x\xFFy\xC3", "x" + fffd + "y" + fffd},
        {"utf-8", "\xED\xA0\x80", fffd + fffd + fffd},  // a UTF-16 surrogate is not UTF-8
        {"ISO-8859-1", "\xE7\xE3o", "\xC3\xA7\xC3\xA3o"},
        {"latin1", "\xFF", "\xC3\xBF"},
        {"windows-1252", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"cp1252", "\x81", fffd},
        {"US-ASCII", "ab\xE7", "ab" + fffd},
        {"x-desconhecido", "\xC3\xA7", "\xC3\xA7"},  // not supported: UTF-8
        {"", "\xC3\xA7", "\xC3\xA7"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeText(c.bytes, c.charset), c.text) << c.charset.value_or("(none)");
}

}  // namespace
