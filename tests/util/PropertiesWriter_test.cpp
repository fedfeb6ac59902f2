#include "atualizador/util/PropertiesWriter.h"

#include <gtest/gtest.h>

#include <random>

#include "atualizador/util/PropertiesReader.h"

namespace {

namespace properties = atualizador::util::properties;

std::string escaped(std::u16string_view text, bool isKey) {
    std::string out;
    properties::writeEscaped(out, text, isKey);
    return out;
}

TEST(PropertiesWriterTest, Escapes) {
    struct Case {
        std::u16string text;
        std::string asKey, asValue;
    } cases[] = {
        {u"a b c", "a\\ b\\ c", "a b c"},
        {u" a ", "\\ a\\ ", "\\ a "},
        {u"  ", "\\ \\ ", "\\  "},
        {u"\t\n\f\r", "\\t\\n\\f\\r", "\\t\\n\\f\\r"},
        {u"!#:=\\", "\\!\\#\\:\\=\\\\", "\\!\\#\\:\\=\\\\"},
        {u"D:\\copias", "D\\:\\\\copias", "D\\:\\\\copias"},
        {u"azAZ09~\"'()*+,-./;<>?@[]^_`{|}", "azAZ09~\"'()*+,-./;<>?@[]^_`{|}", "azAZ09~\"'()*+,-./;<>?@[]^_`{|}"},
        {std::u16string(u"\0\x01\x0B\x1F", 4), "\\u0000\\u0001\\u000B\\u001F", "\\u0000\\u0001\\u000B\\u001F"},
        {u"\x7F\x80\u00e3\u00FF", "\\u007F\\u0080\\u00E3\\u00FF", "\\u007F\\u0080\\u00E3\\u00FF"},
        {u"\u20AC\xD83D\xDE00\xFFFF", "\\u20AC\\uD83D\\uDE00\\uFFFF", "\\u20AC\\uD83D\\uDE00\\uFFFF"},
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.text, true), c.asKey) << c.asKey;
        EXPECT_EQ(escaped(c.text, false), c.asValue) << c.asValue;
    }
    std::string digits;
    for (int v = 0; v < 16; ++v) digits += properties::toHex(v);
    EXPECT_EQ(digits, "0123456789ABCDEF");

    std::string line;
    properties::writeEntry(line, u"a b", u"");
    properties::writeEntry(line, u"k", u" v", "\r\n");
    EXPECT_EQ(line, "a\\ b=\nk=\\ v\r\n");
}

// Units drawn mostly from those the grammar treats specially, the rest from the whole 16-bit range.
std::u16string randomText(std::mt19937& random) {
    static const std::u16string special = u" \t\n\r\f\\=:#!u0aF\x7F\x80\xFF\xD800\xDFFF";
    std::uniform_int_distribution<int> length(0, 12), pick(0, 3), any(0, 0xFFFF);
    std::uniform_int_distribution<size_t> which(0, special.size() - 1);
    std::u16string text;
    for (int n = length(random); n > 0; --n) {
        text += pick(random) == 0 ? static_cast<char16_t>(any(random)) : special[which(random)];
    }
    return text;
}

TEST(PropertiesWriterTest, WhatIsWrittenReadsBackToTheSameEntries) {
    std::mt19937 random(20261219);
    for (int round = 0; round < 2000; ++round) {
        properties::PropertyMap entries;
        for (int n = round % 7; n > 0; --n) entries[randomText(random)] = randomText(random);
        // As the ordered form lays it out: a comment header, an empty line between the groups.
        std::string text = "#19/12/2026 08:45:02\n";
        bool first = true;
        for (const auto& [key, value] : entries) {
            properties::writeEntry(text, key, value, round % 2 ? "\n" : "\r\n");
            if (first) text += "\n";
            first = false;
        }
        for (unsigned char byte : text) ASSERT_TRUE((byte >= 0x20 && byte <= 0x7E) || byte == '\n' || byte == '\r');
        auto back = properties::read(text);
        ASSERT_FALSE(back.formatError) << text;
        ASSERT_EQ(back.entries, entries) << text;
    }
}

}  // namespace
