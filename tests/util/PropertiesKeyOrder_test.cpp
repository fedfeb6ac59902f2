#include "atualizador/util/PropertiesKeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "atualizador/util/ErpProp.h"
#include "atualizador/util/UnitCase.h"

namespace {

namespace properties = atualizador::util::properties;
using atualizador::util::ErpProp;

int sign(int v) { return (v > 0) - (v < 0); }

TEST(PropertiesKeyOrderTest, ListedKeysFirstThenTheOthersIgnoringCase) {
    std::vector<std::u16string> keys = {u"ui.tema", u"zelmari.updated", u"Host.Name", u"host.name", u"atalho.F2",
                                        u"Backup.dir", u"b", u"B", u"a_b", u"aB", u"host.port", u"\u00e3", u"\u00c3",
                                        u"Z"};
    std::vector<std::u16string> order = ErpProp::defaultPriority();
    std::sort(keys.begin(), keys.end(), properties::KeyComparator(&order));
    // "_" (0x5F) sorts before letters because the lower-case forms decide: against the upper-case
    // forms it would sort after "B" (0x42).
    std::vector<std::u16string> expected = {u"host.name", u"host.port", u"zelmari.updated", u"a_b",  u"aB",
                                            u"atalho.F2", u"B",         u"b",               u"Backup.dir",
                                            u"Host.Name", u"ui.tema",   u"Z",               u"\u00c3", u"\u00e3"};
    EXPECT_EQ(keys, expected);
}

TEST(PropertiesKeyOrderTest, CompareIgnoringCase) {
    struct Case {
        std::u16string a, b;
        int expected;  // sign
    } cases[] = {
        {u"abc", u"ABC", 0},
        {u"S\u00e3o Jo\u00e3o", u"S\u00c3O JO\u00c3O", 0},
        {u"\u00e7\u00ff", u"\u00c7\u0178", 0},          // ç/Ç, ÿ/Ÿ
        {u"\u03c3\u03c2", u"\u03a3\u03a3", 0},          // σ and final ς both upper-case to Σ
        {u"\u00b5\u017f\u0131", u"\u039cSI", 0},          // µ, long s and dotless i upper-case
        {u"\u212a\u03f4", u"k\u03b8", 0},                // Kelvin sign and ϴ: equal only as lower case
        {u"a", u"B", -1},
        {u"_", u"a", -1},
        {u"", u"a", -1},
        {u"ab", u"A", 1},
        {u"stra\u00dfe", u"STRASSE", 1},               // no expansion of ß
        {u"\xD800", u"\xDC00", -1},                      // lone surrogates compare by code
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(sign(properties::compareIgnoreCase(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(properties::compareIgnoreCase(c.b, c.a)), -c.expected);
    }
    // The difference of the compared codes: lower-case 'c' (0x63) against 'a' (0x61).
    EXPECT_EQ(properties::compareIgnoreCase(u"xC", u"xa"), 2);

    properties::KeyComparator plain(nullptr);
    EXPECT_LT(plain.compare(u"Host", u"host"), 0);
    EXPECT_GT(plain.compare(u"host", u"Host"), 0);
    EXPECT_EQ(plain.compare(u"host", u"host"), 0);
}

TEST(PropertiesKeyOrderTest, IndexOfIsExact) {
    std::vector<std::u16string> order = ErpProp::defaultPriority();
    EXPECT_EQ(ErpProp::indexOf(&order, u"host.name"), 0);
    EXPECT_EQ(ErpProp::indexOf(&order, u"zelmari.empresa"), 7);
    EXPECT_EQ(ErpProp::indexOf(&order, u"Host.Name"), -1);
    EXPECT_EQ(ErpProp::indexOf(nullptr, u"host.name"), -1);
}

TEST(PropertiesKeyOrderTest, UnitCaseMapping) {
    using atualizador::util::lowerUnit;
    using atualizador::util::upperUnit;
    EXPECT_EQ(upperUnit(u'a'), u'A');
    EXPECT_EQ(upperUnit(u'A'), u'A');
    EXPECT_EQ(upperUnit(u'\u00e3'), u'\u00c3');
    EXPECT_EQ(lowerUnit(u'\u00c7'), u'\u00e7');
    EXPECT_EQ(upperUnit(u'\u00df'), u'\u00df');
    EXPECT_EQ(upperUnit(u'i'), u'I');  // no Turkish casing
    EXPECT_EQ(lowerUnit(u'I'), u'i');
    EXPECT_EQ(upperUnit(u'1'), u'1');
    EXPECT_EQ(upperUnit(u'\0'), u'\0');
    EXPECT_EQ(upperUnit(u'\xD83D'), u'\xD83D');
    EXPECT_EQ(lowerUnit(u'\xFFFF'), u'\xFFFF');
}

}  // namespace
