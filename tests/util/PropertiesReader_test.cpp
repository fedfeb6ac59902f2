#include "atualizador/util/PropertiesReader.h"

#include <gtest/gtest.h>

namespace {

using atualizador::util::properties::completeLines;
using atualizador::util::properties::PropertyMap;
using atualizador::util::properties::read;

TEST(PropertiesReaderTest, Grammar) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        PropertyMap entries;
    } cases[] = {
        // Key terminators, and what comes between key and value.
        {"a=b", {{u"a", u"b"}}},
        {"a = b", {{u"a", u"b"}}},
        {"a:b\nc b\nd\tb\ne\fb", {{u"a", u"b"}, {u"c", u"b"}, {u"d", u"b"}, {u"e", u"b"}}},
        {"a==b\nc = = d\ne:=f\ng h=i", {{u"a", u"=b"}, {u"c", u"= d"}, {u"e", u"=f"}, {u"g", u"h=i"}}},
        {"a =b \t", {{u"a", u"b \t"}}},
        {"   lead = v", {{u"lead", u"v"}}},
        {"a\nb=\n=c\n=", {{u"a", u""}, {u"b", u""}, {u"", u""}}},
        {"a\\ b=c\nd\\=e=f\ng\\:h:i", {{u"a b", u"c"}, {u"d=e", u"f"}, {u"g:h", u"i"}}},
        // Comments and empty lines.
        {"# c\n  ! d\n\t#e=f\nk=v\n \f\n", {{u"k", u"v"}}},
        {"#k=v", {}},
        {"", {}},
        {"\r\n\n\r", {}},
        // Line ends of any kind; a later entry replaces an earlier one.
        {"a=1\nb=2\ra=3\r\nc=4", {{u"a", u"3"}, {u"b", u"2"}, {u"c", u"4"}}},
        // Continuations: an odd number of backslashes at the end of a line.
        {"k=v\\\n   continua", {{u"k", u"vcontinua"}}},
        {"k=v\\\\\nx=y", {{u"k", u"v\\"}, {u"x", u"y"}}},
        {"k=v\\\\\\\n  w", {{u"k", u"v\\w"}}},
        {"k=a\\\r\n  b\r\nx=1", {{u"k", u"ab"}, {u"x", u"1"}}},
        {"k=a\\\r  b", {{u"k", u"ab"}}},
        {"k=a\\\n\n x=1", {{u"k", u"a"}, {u"x", u"1"}}},
        {"ch\\\n  ave = v", {{u"chave", u"v"}}},
        {"k=a\\\n#nao e comentario", {{u"k", u"a#nao e comentario"}}},
        {"# comentario \\\nk=v", {{u"k", u"v"}}},
        {"k=v\\", {{u"k", u"v"}}},
        {"\\\n\\", {}},
        // Escapes.
        {"k=\\t\\n\\r\\f\\u0041\\u00e3\\u00E3\\q\\\\\\ ", {{u"k", u"\t\n\r\fA\u00e3\u00e3q\\ "}}},
        {"\\u0020k\\u003d=v", {{u" k=", u"v"}}},
        {"k=\\uD83D\\uDE00", {{u"k", u"\xD83D\xDE00"}}},
        // Bytes are ISO-8859-1: a UTF-8 byte-order mark is three characters of the first key.
        {"\xEF\xBB\xBFhost.name=x", {{u"\u00EF\u00BB\u00BFhost.name", u"x"}}},
        {"k=S\xE3o\xFF", {{u"k", u"S\u00E3o\u00FF"}}},
        {"k=a\0b"s, {{u"k", std::u16string(u"a\0b", 3)}}},
    };
    for (const Case& c : cases) {
        auto result = read(c.text);
        EXPECT_EQ(result.entries, c.entries) << c.text;
        EXPECT_FALSE(result.formatError) << c.text;
    }
}

TEST(PropertiesReaderTest, AMalformedEscapeStopsTheReadingAndKeepsTheLinesAbove) {
    struct Case {
        std::string text;
        PropertyMap kept;
        std::string line;
    } cases[] = {
        // A folder written with single backslashes.
        {"a=1\nlib=C:\\usr\\lib\nc=3", {{u"a", u"1"}}, "linha 2"},
        {"k=\\u12", {}, "linha 1"},
        {"k\\u00=0041", {}, "linha 1"},
        {"a=1\r\n\r\nb=\\u00G0\nc=2", {{u"a", u"1"}}, "linha 3"},
        {"a=1\nb=\\uD83D\\\n  \\uDE0", {{u"a", u"1"}}, "linha 2"},
    };
    for (const Case& c : cases) {
        auto result = read(c.text);
        EXPECT_EQ(result.entries, c.kept) << c.text;
        ASSERT_TRUE(result.formatError) << c.text;
        EXPECT_NE(result.formatError->find(c.line), std::string::npos) << *result.formatError;
    }
}

TEST(PropertiesReaderTest, CompleteLinesDropsALineCutShort) {
    EXPECT_EQ(completeLines("a=1\nb=2\r\nc=tr"), "a=1\nb=2\r\n");
    EXPECT_EQ(completeLines("a=1\r"), "a=1\r");
    EXPECT_EQ(completeLines("a=1"), "");
}

}  // namespace
