#include "atualizador/remote/UrlReference.h"

#include <gtest/gtest.h>

namespace {

using atualizador::remote::resolveUrlReference;

// RFC 3986 section 5.4 (fragments dropped), then Location values as package hosts send them.
TEST(UrlReferenceTest, ResolvesAgainstTheBase) {
    const std::string rfc = "http://a/b/c/d;p?q";
    struct Case {
        std::string base, reference, expected;
    } cases[] = {
        {rfc, "g:h", "g:h"},
        {rfc, "g", "http://a/b/c/g"},
        {rfc, "./g", "http://a/b/c/g"},
        {rfc, "g/", "http://a/b/c/g/"},
        {rfc, "/g", "http://a/g"},
        {rfc, "//g", "http://g"},
        {rfc, "?y", "http://a/b/c/d;p?y"},
        {rfc, "g?y", "http://a/b/c/g?y"},
        {rfc, "#s", "http://a/b/c/d;p?q"},
        {rfc, "g#s", "http://a/b/c/g"},
        {rfc, "g?y#s", "http://a/b/c/g?y"},
        {rfc, ";x", "http://a/b/c/;x"},
        {rfc, "g;x?y#s", "http://a/b/c/g;x?y"},
        {rfc, "", "http://a/b/c/d;p?q"},
        {rfc, ".", "http://a/b/c/"},
        {rfc, "./", "http://a/b/c/"},
        {rfc, "..", "http://a/b/"},
        {rfc, "../g", "http://a/b/g"},
        {rfc, "../..", "http://a/"},
        {rfc, "../../g", "http://a/g"},
        {rfc, "../../../g", "http://a/g"},
        {rfc, "/./g", "http://a/g"},
        {rfc, "/../g", "http://a/g"},
        {rfc, "g.", "http://a/b/c/g."},
        {rfc, "..g", "http://a/b/c/..g"},
        {rfc, "./../g", "http://a/b/g"},
        {rfc, "./g/.", "http://a/b/c/g/"},
        {rfc, "g/../h", "http://a/b/c/h"},
        {rfc, "g;x=1/../y", "http://a/b/c/y"},
        {rfc, "g?y/../x", "http://a/b/c/g?y/../x"},
        {rfc, "http:g", "http:g"},
        {"https://download.example/atualizador/Zelmari-Kesmo.zip", "https://cdn.example:8443/a/../b/Z.zip?t=1",
         "https://cdn.example:8443/b/Z.zip?t=1"},
        {"https://download.example/atualizador/Zelmari-Kesmo.zip", "//cdn.example/Z.zip", "https://cdn.example/Z.zip"},
        {"https://download.example/atualizador/Zelmari-Kesmo.zip", "espelho/Z.zip",
         "https://download.example/atualizador/espelho/Z.zip"},
        {"https://download.example/atualizador/Zelmari-Kesmo.zip", "http://download.example/Z.zip",
         "http://download.example/Z.zip"},
        {"https://download.example", "Z.zip", "https://download.example/Z.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveUrlReference(c.base, c.reference), c.expected) << c.base << " + \"" << c.reference << "\"";
    }
}

}  // namespace
