#include "atualizador/util/Utf8.h"

#include <gtest/gtest.h>

using atualizador::util::isValidUtf8;
using atualizador::util::sanitizeUtf8;

namespace {

// Both readings of the one scanner: a text is valid exactly when sanitizing leaves it unchanged.
TEST(Utf8Test, WellFormedAndReplacedSequences) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string sanitized;
    } cases[] = {
        {"", ""},
        {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},              // U+1F600
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},              // U+10FFFF, the last
        {"\xC0\xAF", fffd + fffd},                             // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},                  // overlong, three bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},                  // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},       // above U+10FFFF
        {"x\xE2\x82", "x" + fffd},                             // cut short: one maximal part
        {"\xE2\x82x", fffd + "x"},
        {"\x80", fffd},
        {"\xFF", fffd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sanitizeUtf8(c.bytes), c.sanitized) << testing::PrintToString(c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.bytes == c.sanitized) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
